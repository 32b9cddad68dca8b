// The host of the harmful monitor's tests: the monitor from the class table over a locator with
// the stand-in process, culture, URL and matcher services, and fakes of what the monitor asks of
// the rest: the filter factory provider (which keeps the analyzer, the session factory and the
// services the monitor gives it), a pipeline that records each side's registration, the
// web-category cloud that the test answers, the browser's content blocker, the block-page
// service, the custom URL processor, the statistics client, the decode-decision service, the
// approver and the events. At the end it checks that every module object and block is given back.
#pragma once

#include "../../internal/helpers/web_site_control/category_blocker_fakes.h"
#include "antimalware/nbx_facade/ssl_connection_filter.h"
#include "facade_desktop/harmful_monitor/monitor.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/process_culture.h"
#include "host/process_monitor.h"
#include "host/service_locator.h"
#include "host/tracer.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "services/url_processing/url_matcher_factory.h"
#include "traffic_processing/custom_url_processor.h"
#include "webnetstat/statistics_records.h"
#include "webnetstat/web_net_stat.h"
#include "wz/harmful/monitor.h"
#include "wz/harmful/response_provider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace wz::tests::harmful_monitor {

using namespace wz::test::category_blockers; // NOLINT(google-build-using-namespace): the fakes of these tests.
namespace custom_url_processor = traffic_processing::protocollers::http::custom_url_processor;

// The process id of the only entry in the table that Processes builds; a test passes it where
// traffic should come from a known browser.
inline constexpr std::uint32_t BrowserPid = 4100;
// Differs from the process id and does not fit in 32 bits, so an event that carried the wrong id
// or a shortened one would not compare equal.
inline constexpr std::uint64_t BrowserUniqueId = 0x1122334455667788ULL;
inline constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);

// Both overloads copy by length, so what the fakes keep does not depend on the caller's string
// after the call.
inline std::string Text(const oxa::string8_t& text)
{
    return {text.data(), text.size()};
}
inline std::u16string Text(const oxa::string16_t& text)
{
    return {text.data(), text.size()};
}

// An owned copy of the fields the tests compare, since the detection passed to a callback is only
// borrowed for that call.
struct Detection
{
    std::u16string url;
    std::uint64_t uniqueProcessId = 0;
    friend bool operator==(const Detection&, const Detection&) = default;
};

// Approves unless told otherwise; keeps each question.
class FakeApprover final : public host::HostObject<harmful::IBlockApprover>
{
public:
    oxa::result_t ApproveBlock(const harmful::DetectionInfo& detection, std::uint8_t& approved) noexcept override
    {
        const std::lock_guard lock(mutex);
        // Kept before the failure check, so a test sees the question even when the approver
        // refuses to answer it.
        questions.push_back({Text(detection.url), detection.uniqueProcessId});
        // On this path the approved flag is not written, so the monitor has to decide from the
        // code alone.
        if (oxa::Failed(failure)) {
            return failure;
        }
        approved = approve ? 1 : 0;
        return oxa::result::Ok;
    }

    // Public because this class has no locked getter: a test that reads the questions while the
    // monitor may still be asking has to take it itself.
    std::mutex mutex;
    std::vector<Detection> questions;
    bool approve = true;
    oxa::result_t failure = oxa::result::Ok;
};

// Each event as "allowed <declinedByUser>", "blocked" or "missed", with its detection.
struct Event
{
    // For an allowed event this carries the user's choice as a number, so declinedByUser equal to
    // 1 gives "allowed 1". The other two kinds are plain words.
    std::string kind;
    Detection detection;
    friend bool operator==(const Event&, const Event&) = default;
    // GoogleTest finds this by argument-dependent lookup and uses it in failure messages. The URL
    // is cut to one char per unit, so it reads correctly for ASCII only; comparison still uses the
    // full text.
    friend void PrintTo(const Event& event, std::ostream* stream)
    {
        *stream << event.kind << " " << std::string(event.detection.url.begin(), event.detection.url.end()) << " "
                << event.detection.uniqueProcessId;
    }
};

// The three callbacks differ only in the kind they store and share one list, so the order between
// events of different kinds is kept too.
class RecordingEvents final : public host::HostObject<harmful::IMonitorEvents>
{
public:
    oxa::result_t OnAllowed(const harmful::AllowInfo& info) noexcept override
    {
        return Keep({"allowed " + std::to_string(info.declinedByUser), {Text(info.url), info.uniqueProcessId}});
    }
    oxa::result_t OnBlocked(const harmful::DetectionInfo& detection) noexcept override
    {
        return Keep({"blocked", {Text(detection.url), detection.uniqueProcessId}});
    }
    oxa::result_t OnMissedDetection(const harmful::DetectionInfo& detection) noexcept override
    {
        return Keep({"missed", {Text(detection.url), detection.uniqueProcessId}});
    }

    std::vector<Event> Events() const
    {
        // The caller gets a copy made under the lock, so it can be examined while further events
        // arrive.
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    oxa::result_t Keep(Event event)
    {
        const std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
        // The monitor does not look at the results.
        return HostFailure;
    }

    // Mutable so that the const getter can lock it.
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

// Keeps every cloud anti-malware record posted, or refuses them when told to.
class RecordingStatistics final : public host::HostObject<webnetstat::IWebNetStat2>
{
public:
    oxa::result_t GetUrlsInfo(const oxa::SerObjHolder* /*request*/, oxa::SerObjHolder* /*response*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Post(const oxa::SerObjHolder* record,
                       webnetstat::IWebNetStatResponseNotify* /*notify*/) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            // Posts may come from several threads; the lock covers the check and the insertion as
            // one step and is the same one the getters take.
            const std::lock_guard lock(m_mutex);
            // A refused record is not kept, unlike in the approver, which keeps its question
            // first. Verdicts and Kept therefore show only what was accepted.
            if (oxa::Failed(failure)) {
                return failure;
            }
            // The holder carries its object without a static type, so this check has to come
            // before the cast below; a record of another type is turned down with InvalidArgument.
            if (record->Descriptor()->typeId != webnetstat::CloudAntiMalwareStat::TypeId) {
                return oxa::result::InvalidArgument;
            }
            // Copies the whole record, as the holder belongs to the caller.
            m_kept.push_back(*static_cast<const webnetstat::CloudAntiMalwareStat*>(record->Object()));
            return oxa::result::Ok;
        });
    }
    oxa::result_t GetUrlsInfoFromCache(const oxa::SerObjHolder* /*request*/,
                                       oxa::SerObjHolder* /*response*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Cancel(webnetstat::IWebNetStatResponseNotify* /*notify*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    // A short form of Kept for tests that care only about the verdicts, in the order of posting.
    std::vector<std::string> Verdicts() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<std::string> verdicts;
        verdicts.reserve(m_kept.size());
        for (const auto& record : m_kept) {
            verdicts.push_back(Text(record.verdict));
        }
        return verdicts;
    }
    std::vector<webnetstat::CloudAntiMalwareStat> Kept() const
    {
        const std::lock_guard lock(m_mutex);
        return m_kept;
    }

    // Set it before the monitor can post: Post reads it under a mutex that is private, so a test
    // cannot change it under the same lock.
    oxa::result_t failure = oxa::result::Ok;

private:
    mutable std::mutex m_mutex;
    std::vector<webnetstat::CloudAntiMalwareStat> m_kept;
};

class FakeDecisions final : public host::HostObject<antimalware::nbx_facade::ISslConnectionFilter>
{
public:
    oxa::result_t DecideDecoding(const char* serverName, std::uint32_t processId,
                                 std::uint32_t* decision) noexcept override
    {
        // Builds one line per question, such as "example.org 4100". A null server name becomes
        // "(none) 4100", since a string must not be constructed from a null pointer.
        questions.push_back((serverName == nullptr ? std::string("(none)") : std::string(serverName)) + " " +
                            std::to_string(processId));
        // The question is already kept here, and the decision stays unwritten.
        if (oxa::Failed(failure)) {
            return failure;
        }
        *decision = flag;
        return oxa::result::Ok;
    }

    std::uint32_t flag = antimalware::nbx_facade::DecodeConnection;
    oxa::result_t failure = oxa::result::Ok;
    std::vector<std::string> questions;
};

// There to be handed out by GetRegistry. Nothing can be registered, so each method answers
// NotImplemented.
class FakeUrlFilterRegistry final : public host::HostObject<custom_url_processor::IUrlFilterRegistry>
{
public:
    oxa::result_t RegisterUrlFilter(const oxa::string8_t& /*url*/, custom_url_processor::IUrlFilter* /*filter*/,
                                    oxa::string8_t* /*link*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t RegisterFilter(custom_url_processor::IUrlFilter* /*filter*/,
                                 oxa::string8_t* /*link*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

class FakeCustomUrls final : public host::HostObject<custom_url_processor::ICustomUrlProcessor>
{
public:
    // The temporary objptr takes a reference and Detach passes it to the caller. The registry is a
    // member, so the caller has to release it before this object is destroyed.
    oxa::result_t GetRegistry(custom_url_processor::IUrlFilterRegistry** out) noexcept override
    {
        *out = oxa::objptr_t<custom_url_processor::IUrlFilterRegistry>(&registry).Detach();
        return oxa::result::Ok;
    }
    FakeUrlFilterRegistry registry;
};

// The harmful page: "harmful page of" the URL and its categories.
class FakePages final : public host::HostObject<harmful::IResponseServiceProvider>
{
public:
    class Provider final : public host::HostObject<harmful::IResponseProvider>
    {
    public:
        oxa::result_t GetResponse(const parental_control::web_site_control::BlockPageParameters* request,
                                  oxa::string8_t* page) noexcept override
        {
            *page = oxa::string8_t("harmful page of ");
            // Appended with its length, so the result does not depend on a terminating null.
            page->append(request->url.data(), request->url.size());
            for (const auto& category : request->categories) {
                // The id as decimal digits; categories appear in the order of the request, with
                // repeats kept.
                const std::string id = std::to_string(category.id);
                page->append(" ");
                page->append(id.c_str());
            }
            return oxa::result::Ok;
        }
    };

    // The provider is handed out by pointer but lives inside this object. Members are destroyed
    // after the destructor's body, so waiting here keeps the provider alive until its last user
    // lets go.
    ~FakePages()
    {
        provider.WaitUntilUnreferenced();
    }

    // The culture is ignored: one provider serves all requests, and the page text is the same for
    // any language.
    oxa::result_t GetResponse(const helpers::ProcessCulture* /*culture*/,
                              harmful::IResponseProvider** out) noexcept override
    {
        *out = oxa::objptr_t<harmful::IResponseProvider>(&provider).Detach();
        return oxa::result::Ok;
    }

    Provider provider;
};

// Brings up everything the monitor looks for, but not the monitor itself: Start or MakeMonitor
// creates that, so a test can still adjust the fakes first.
class HarmfulHost : public ::testing::Test
{
protected:
    HarmfulHost()
    {
        locator.Publish<app_ctrl::IProcessMonitor>(processMonitor.Get());
        locator.Publish<app_ctrl::IProcessInfoProvider>(processInfo.Get());
        locator.Publish<app_ctrl::ICultureProvider>(cultures.Get());
        locator.Publish<app_ctrl::IFileHashProvider>(hashes.Get());
        locator.Publish<app_core::IUrlNormalizationService>(&urlNormalization);
        locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        locator.Publish<url_reputation::wcc::ICloudAnalyzerFactory>(&cloud);
        locator.Publish<browser_integration::content_blocker::IBrowserContentBlocker>(&browser);
        locator.Publish<web_site_control::IFilterFactoryProvider>(&provider);
        locator.Publish<traffic_processing::protocollers::http::pipeline::IHttpPipelineService>(&pipeline);
        locator.Publish<custom_url_processor::ICustomUrlProcessor>(&customUrls);
        locator.Publish<harmful::IResponseServiceProvider>(&pages);
        locator.Publish<webnetstat::IWebNetStat2>(&statistics);
        locator.Publish<antimalware::nbx_facade::ISslConnectionFilter>(&decisions);
        // Created once the normalizers are published, because it takes its services from this
        // locator.
        matchers = oxa::CreateInstance<services::url_processing::IUrlMatcherFactory,
                                       services::url_processing::UrlMatcherFactory>(&locator);
        locator.Publish<services::url_processing::IUrlMatcherFactory>(matchers.Get());
    }

    // Gives things back by hand instead of leaving it to the member destructors, because the two
    // checks at the end need all references gone while core still exists.
    ~HarmfulHost() override
    {
        // The session goes before the monitor that made it, and both go before the fakes are asked
        // to drop what they were given.
        monitorSession.Reset();
        monitor.Reset();
        // The provider kept the analyzer, the session factory and the services received from the
        // monitor. Those are module objects, and the count below would still include them.
        provider.Forget();
        cloud.DropAll();
        // The pipeline's registrar holds on to the factory registered with it, which would also
        // keep the count up.
        pipeline.registrar.tlsFactory.Reset();
        matchers.Reset();
        // Comes after everything that was created over the locator, and before the counts are
        // taken.
        ownLocator.reset();
        // Compared with the count at the start and not with zero, since objects that existed
        // before this test are not its concern.
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore) << "every module object is gone";
        // Here zero is right, because the allocator is part of this fixture's own core and starts
        // out new with each test.
        EXPECT_EQ(core.allocator.LiveBlocks(), 0U);
    }

    // Goes through the class factory, the way a host would create the monitor. The result is
    // returned and not stored, so a test that calls this directly has to release its pointer
    // before the fixture is torn down.
    oxa::objptr_t<harmful::IMonitor> MakeMonitor()
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(oxa::GetClassObjectFactory<harmful::Monitor>(&locator, factory.Receive()), oxa::result::Ok);
        return oxa::CreateInstance<harmful::IMonitor>(factory.Get(), &locator);
    }

    oxa::result_t Start(harmful::Settings settings)
    {
        // The monitor is made at the first call and reused later, so a second Start asks the same
        // monitor for another session.
        if (!monitor) {
            monitor = MakeMonitor();
        }
        // The code is returned unchecked so that tests can also try settings that the monitor
        // refuses.
        return monitor->CreateSession({&approver, &events}, settings, monitorSession.Receive());
    }

    // Static because it supplies the initial value of a member, when the fixture is not fully
    // built. The table holds one process, so any other id is unknown to the services made from it.
    static host::ProcessTable Processes()
    {
        host::ProcessRecord browserProcess;
        browserProcess.processId = BrowserPid;
        browserProcess.uniqueId = BrowserUniqueId;
        browserProcess.imageFileName = u"C:\\browser\\browser.exe";
        browserProcess.imageFileSize = 4096;
        return {browserProcess};
    }

public:
    ScriptedCloud cloud;
    FakeBrowserContentBlocker browser;
    FakeFilterFactoryProvider provider;
    SideRecordingPipeline pipeline;
    FakeCustomUrls customUrls;
    FakePages pages;
    RecordingStatistics statistics;
    FakeDecisions decisions;
    FakeApprover approver;
    RecordingEvents events;
    host::UrlNormalizationService urlNormalization;
    host::UrlTextNormalizer normalizer;
    // One table shared by the monitor, info and hash services below, so they agree about the
    // browser. Members are initialised in order of declaration, so it has to stay above them.
    std::shared_ptr<const host::ProcessTable> processes = std::make_shared<const host::ProcessTable>(Processes());
    oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor = host::CreateProcessMonitor(processes);
    oxa::objptr_t<app_ctrl::IProcessInfoProvider> processInfo = host::CreateProcessInfoProvider(processes);
    oxa::objptr_t<app_ctrl::ICultureProvider> cultures = host::CreateCultureProvider({});
    oxa::objptr_t<app_ctrl::IFileHashProvider> hashes = host::CreateFileHashProvider(processes);
    // Where this stands matters: what the members above created is already in the number, while
    // the matcher factory, made in the constructor's body, and the monitor come later and have to
    // be gone at the end.
    const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();
    host::CoreServices core;
    // Serves the fakes, and the core services through the host's locator; it goes first.
    std::unique_ptr<host::ServiceLocator> ownLocator = std::make_unique<host::ServiceLocator>(&core.locator);
    // Spares the tests the pointer. It refers to the object in ownLocator, so it must not be used
    // once the destructor has reset that.
    host::ServiceLocator& locator = *ownLocator;
    // Also holds the only reference the fixture keeps to the matcher factory, because the locator
    // is given a bare pointer. It has to stay set for as long as the monitor may ask for it.
    oxa::objptr_t<services::url_processing::IUrlMatcherFactory> matchers;
    oxa::objptr_t<harmful::IMonitor> monitor;
    oxa::objptr_t<harmful::IMonitorSession> monitorSession;
};

} // namespace wz::tests::harmful_monitor
