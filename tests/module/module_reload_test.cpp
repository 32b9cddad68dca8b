// The module loaded, started with every feature, stopped and unloaded again and again, each time
// stopped in the middle of its work: exchanges whose cloud lookups are still waiting, a browse
// detector whose report timer is armed and whose browser sessions are open, the features' own
// tasks and timers running. Whatever the host still holds or still calls once the module's objects
// are gone must reach none of them, nor the unloaded library: the next load judges as the first.
#include "app_core/timer_service.h"
#include "host/host_object.h"
#include "host/http_exchange.h"
#include "host/module.h"
#include "host/module_services.h"
#include "host/service_locator.h"
#include "host/stand_in_host.h"
#include "host/timer_service.h"
#include "host/web_session_monitor.h"
#include "internal/platform/library.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/browse_detection/browse_detector.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Rounds = 8;
// How often the browser switches to and from the session while the host lets the detector go.
constexpr int BrowserSwitches = 100;
// Known to the cloud alone, so that their verdicts wait for its answers.
constexpr std::array CloudOnlyUrls{"http://cloud-malware.example.com/", "http://cloud-phishing.example.com/",
                                   "http://ads.example.net/banner.gif"};
// The cloud gives it categories, which the browse detector asks for when its session opens.
constexpr const char16_t* BrowsedUrl = u"http://videos.example.net/";

class BrowseSink final : public wz::host::HostObject<wz::browse_detection::IBrowseDetectionSink>
{
public:
    oxa::result_t OnBrowse(const oxa::string16_t& /*url*/,
                           const oxa::types::vector_t<std::uint32_t>& /*categories*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

// Who blocked `url` in one whole exchange, or nothing when it passed.
std::optional<wz::host::Decision> DecisionFor(wz::host::StandInHost& host, const std::string& url)
{
    return host.Check(host.RequestFor(url)).decision;
}

// One round: load, start, judge, leave work in flight, stop and unload. While `holdCloud` the
// cloud's answers wait until the host drops them; otherwise they race with the stop.
void RunRound(int round, bool holdCloud)
{
    SCOPED_TRACE("round " + std::to_string(round));
    wz::host::Module module;
    std::string reason;
    ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, module, reason), oxa::result::Ok) << reason;
    // The browser's side of the host, which outlives the module's objects that it calls.
    wz::host::WebSessionMonitor monitor;
    const auto timer = wz::host::CreateManualTimerService();
    BrowseSink sink;
    {
        wz::host::StandInHostOptions options;
        options.dataFolder = WZ_HOST_DATA_PATH;
        options.keepRecords = false;
        std::unique_ptr<wz::host::StandInHost> host;
        ASSERT_EQ(wz::host::StandInHost::Start(module, options, host, reason), oxa::result::Ok) << reason;
        EXPECT_TRUE(DecisionFor(*host, "http://malware.example.com/").has_value());
        EXPECT_FALSE(DecisionFor(*host, "http://www.example.org/").has_value());

        // It holds the module's locator, so it goes before the host lets that go.
        auto browserLocator = std::make_unique<wz::host::ServiceLocator>(&host->Locator());
        monitor.PublishIn(*browserLocator);
        browserLocator->Publish<app_core::ITimerService>(timer.Get());
        oxa::objptr_t<wz::browse_detection::IBrowseDetector> detector;
        ASSERT_EQ(wz::host::CreateModuleObject(module, *browserLocator, wz::browse_detection::BrowseDetectorClassId,
                                               detector),
                  oxa::result::Ok);
        ASSERT_EQ(detector->RegisterSink({}, &sink), oxa::result::Ok);

        host->Cloud()->Hold(holdCloud);
        const wz::host::WebSessionMonitor::SessionId session{static_cast<std::uint8_t>(round)};
        monitor.CreateSession(BrowsedUrl, session);
        monitor.ActivateSession(BrowsedUrl, session);
        std::vector<std::unique_ptr<wz::host::HttpExchange>> exchanges;
        for (const char* url : CloudOnlyUrls) {
            exchanges.push_back(
                host->Pipeline().Begin(host->RequestFor(url, {{"Referer", "http://www.example.org/"}})));
            exchanges.back()->ClientEnds();
            wz::host::ServerResponse response;
            response.fields = {{"Content-Type", "text/html; charset=utf-8"}};
            exchanges.back()->ServerResponds(response);
        }
        if (holdCloud) {
            EXPECT_GT(host->Cloud()->Pending(), 0U);
        }
        EXPECT_GT(timer->Pending(), 0U) << "the report timer is armed";

        // The host stops as it must: its exchanges go, then its last references to the module's
        // objects, the detector with its sink still registered while the browser still reports.
        std::thread browser([&monitor, session] {
            for (int i = 0; i < BrowserSwitches; ++i) {
                monitor.DeactivateSession(BrowsedUrl, session);
                monitor.ActivateSession(BrowsedUrl, session);
            }
        });
        exchanges.clear();
        detector.Reset();
        browser.join();
        EXPECT_EQ(timer->Pending(), 0U) << "the detector's last release cancels its timer";
        EXPECT_EQ(monitor.SubscriberCount(), 0U) << "and unsubscribes";
        browserLocator.reset();
        host->Release();
        EXPECT_TRUE(module.CanUnload()) << "no object of the module is left";
        EXPECT_EQ(host->Core().allocator.LiveBlocks(), 0U);
    }
    module.LastReferenceReleased();
    EXPECT_TRUE(module.Unload());
    EXPECT_FALSE(oxa::platform::Library::IsLoaded(WZ_MODULE_PATH));

    // What the browser and the timer do next reaches nothing of the module.
    monitor.CloseSession(BrowsedUrl, {static_cast<std::uint8_t>(round)});
    timer->Advance(wz::browse_detection::ReportPeriodMs);
    EXPECT_EQ(sink.References(), 0);
}

TEST(ModuleReload, StopsAndUnloadsWithWorkInFlightAndJudgesAfreshAfterEachLoad)
{
    for (int round = 0; round < Rounds; ++round) {
        RunRound(round, round % 2 == 0);
        if (HasFatalFailure()) {
            return;
        }
    }
}

} // namespace
