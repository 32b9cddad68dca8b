// The host of the browse detector tests: the stand-in host's web session monitor, a timer driven
// by hand and the real cloud road with the module's category analyzer factory, or a scripted
// category analyzer for the answers the real cloud never gives. Sinks record what they hear and
// can act from inside their report. The detector is made as the class table's factory makes it.
#pragma once

#include "app_core/timer_service.h"
#include "facade_desktop/browse_detector/browse_detector.h"
#include "facade_desktop/url_reputation/cloud_analyzer_factories.h"
#include "host/host_object.h"
#include "host/timer_service.h"
#include "host/tracer.h"
#include "host/web_session_monitor.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/runnable.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "tests/support/cloud_road.h"
#include "wz/browse_detection/browse_detector.h"
#include "wz/url_reputation/async_request.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace wz::test {

using Categories = std::vector<std::uint32_t>;
using SessionId = host::WebSessionMonitor::SessionId;

inline constexpr const char16_t* NewsUrl = u"http://news.example.com/today";
inline constexpr const char16_t* ShopUrl = u"https://shop.example.com/cart";
inline constexpr const char16_t* PlainUrl = u"http://www.example.org/";
inline constexpr SessionId FirstId{1};
inline constexpr SessionId SecondId{2};
inline constexpr SessionId ThirdId{3};

// The cloud of these tests: the first answer holds a category twice.
inline host::UrlInfoTable BrowseCloudTable()
{
    return {
        {"news.example.com", pnx::qmr4urls::verdict::Good, {21, 5, 21}},
        {"shop.example.com", pnx::qmr4urls::verdict::Good, {7}},
        {"www.example.org", pnx::qmr4urls::verdict::Good, {}},
    };
}

struct Heard
{
    std::u16string url;
    Categories categories;

    friend bool operator==(const Heard&, const Heard&) = default;
    friend void PrintTo(const Heard& heard, std::ostream* out)
    {
        *out << '{' << std::string(heard.url.begin(), heard.url.end()) << ':';
        for (const std::uint32_t category : heard.categories) {
            *out << ' ' << category;
        }
        *out << '}';
    }
};

// Records each report it hears and answers `answer`; `inside` runs inside each report, with no lock
// of the sink held.
class RecordingSink final : public host::HostObject<browse_detection::IBrowseDetectionSink>
{
public:
    explicit RecordingSink(oxa::result_t answer = oxa::result::Ok) : m_answer(answer)
    {}

    oxa::result_t OnBrowse(const oxa::string16_t& url,
                           const oxa::types::vector_t<std::uint32_t>& categories) noexcept override
    {
        std::function<void()> inside;
        {
            const std::lock_guard lock(m_mutex);
            m_heard.push_back({std::u16string(url.view()), Categories(categories.begin(), categories.end())});
            inside = m_inside;
        }
        if (inside) {
            inside();
        }
        return m_answer;
    }

    void Inside(std::function<void()> inside)
    {
        const std::lock_guard lock(m_mutex);
        m_inside = std::move(inside);
    }
    // What it heard since the last call.
    std::vector<Heard> Take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_heard, {});
    }

private:
    const oxa::result_t m_answer;
    std::mutex m_mutex;
    std::vector<Heard> m_heard;
    std::function<void()> m_inside;
};

// A category analyzer that answers inside AnalyzeAsync as its script says for each URL: an answer,
// a failed lookup, or a lookup that does not start. A URL without a script is not answered.
class ScriptedCategories final : public host::HostObject<url_reputation::wcc::ICloudAnalyzerAsync>
{
public:
    struct Script
    {
        url_reputation::wcc::Response response;
        // Told to the notifier instead of an answer when not 0.
        oxa::result_t failure = oxa::result::Ok;
        // Answered by AnalyzeAsync itself when not 0.
        oxa::result_t refusal = oxa::result::Ok;
    };

    void Set(const std::u16string& url, Script script)
    {
        const std::lock_guard lock(m_mutex);
        m_scripts[url] = std::move(script);
    }

    oxa::result_t AnalyzeAsync(const oxa::string16_t& url, url_reputation::wcc::IResponseNotifier* notifier,
                               url_reputation::IAsyncRequest** request) noexcept override
    {
        return oxa::AtBoundarySilently([&] {
            std::optional<Script> script;
            {
                const std::lock_guard lock(m_mutex);
                if (const auto found = m_scripts.find(std::u16string(url.view())); found != m_scripts.end()) {
                    script = found->second;
                }
            }
            if (script && script->refusal != oxa::result::Ok) {
                return script->refusal;
            }
            *request = &m_request;
            m_request.AddRef();
            if (!script) {
                return oxa::result::Ok;
            }
            if (script->failure != oxa::result::Ok) {
                static_cast<void>(notifier->OnRequestFailed(script->failure));
            } else {
                static_cast<void>(notifier->OnResponseReceived(script->response));
            }
            return oxa::result::Ok;
        });
    }
    oxa::result_t AnalyzeBatchAsync(const url_reputation::BatchRequest& /*request*/,
                                    url_reputation::wcc::IResponseNotifier* /*notifier*/,
                                    url_reputation::IAsyncRequest** /*asyncRequest*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    std::int32_t RequestReferences() const noexcept
    {
        return m_request.References();
    }

private:
    class Request final : public host::HostObject<url_reputation::IAsyncRequest>
    {
    public:
        oxa::result_t Cancel() noexcept override
        {
            return oxa::result::Ok;
        }
        oxa::result_t Detach() noexcept override
        {
            return oxa::result::Ok;
        }
    };

    std::mutex m_mutex;
    std::map<std::u16string, Script> m_scripts;
    Request m_request;
};

// Hands out the scripted analyzer, and records the modes asked for.
class ScriptedCategoriesFactory final : public host::HostObject<url_reputation::wcc::ICloudAnalyzerFactory>
{
public:
    explicit ScriptedCategoriesFactory(ScriptedCategories& analyzer) : m_analyzer(analyzer)
    {}

    oxa::result_t CreateAnalyzer(const url_reputation::AnalyzerMode& /*mode*/,
                                 url_reputation::wcc::ICloudAnalyzer** /*analyzer*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t CreateAsyncAnalyzer(const url_reputation::AnalyzerMode& mode,
                                      url_reputation::wcc::ICloudAnalyzerAsync** analyzer) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_modes.push_back(mode);
        if (refusal != oxa::result::Ok) {
            return refusal;
        }
        *analyzer = &m_analyzer;
        m_analyzer.AddRef();
        return oxa::result::Ok;
    }

    std::vector<url_reputation::AnalyzerMode> Modes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_modes;
    }

    // Answered by CreateAsyncAnalyzer while it is not 0.
    std::atomic<oxa::result_t> refusal{oxa::result::Ok};

private:
    ScriptedCategories& m_analyzer;
    mutable std::mutex m_mutex;
    std::vector<url_reputation::AnalyzerMode> m_modes;
};

// The manual timer, but periodic schedules answer `refusal` while it is not 0, and the next Cancel
// first runs `beforeCancel`, when set, on the cancelling thread.
class RefusingTimer final : public host::HostObject<app_core::ITimerService>
{
public:
    explicit RefusingTimer(app_core::ITimerService& timer) : m_timer(timer)
    {}

    oxa::result_t RunOnce(oxa::IRunnable* runnable, std::uint32_t delayMs) noexcept override
    {
        return m_timer.RunOnce(runnable, delayMs);
    }
    oxa::result_t Reserved4() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t RunPeriodically(oxa::IRunnable* runnable, std::uint32_t periodMs) noexcept override
    {
        const oxa::result_t refused = refusal.load();
        return refused != oxa::result::Ok ? refused : m_timer.RunPeriodically(runnable, periodMs);
    }
    oxa::result_t Reserved6() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Cancel(oxa::IRunnable* runnable) noexcept override
    {
        std::function<void()> hook;
        {
            const std::lock_guard lock(m_hookMutex);
            hook = std::exchange(beforeCancel, {});
        }
        if (hook) {
            hook();
        }
        return m_timer.Cancel(runnable);
    }

    std::atomic<oxa::result_t> refusal{oxa::result::Ok};
    // Set while no other thread cancels; taken by whichever thread cancels next.
    std::function<void()> beforeCancel;

private:
    app_core::ITimerService& m_timer;
    std::mutex m_hookMutex;
};

enum class Cloud : std::uint8_t
{
    Real,
    Scripted,
};

class BrowseHost
{
public:
    explicit BrowseHost(Cloud cloud = Cloud::Real)
    {
        auto& locator = road.core.locator;
        monitor.PublishIn(locator);
        locator.Publish<app_core::ITimerService>(&timer);
        if (cloud == Cloud::Scripted) {
            locator.Publish<url_reputation::wcc::ICloudAnalyzerFactory>(&scriptedFactory);
            return;
        }
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(url_reputation::GetObjectFactory(&locator, url_reputation::wcc::CloudAnalyzerFactoryClassId,
                                                   classFactory.Receive()),
                  oxa::result::Ok);
        const auto factory =
            oxa::CreateInstance<url_reputation::wcc::ICloudAnalyzerFactory>(classFactory.Get(), &locator);
        locator.Publish<url_reputation::wcc::ICloudAnalyzerFactory>(factory.Get());
    }

    // A new detector, made as the class table's factory makes it; null when its creation fails.
    oxa::objptr_t<browse_detection::IBrowseDetector> Detector(oxa::result_t expected = oxa::result::Ok)
    {
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(
            oxa::GetClassObjectFactory<browse_detection::BrowseDetector>(&road.core.locator, classFactory.Receive()),
            oxa::result::Ok);
        oxa::objptr_t<browse_detection::IBrowseDetector> detector;
        EXPECT_EQ(classFactory->CreateInstance(&road.core.locator, browse_detection::IBrowseDetector::Iid,
                                               detector.ReceiveObject()),
                  expected);
        return detector;
    }

    // A session that the cloud has answered and whose tab is at the front.
    void Browse(const char16_t* url, const SessionId& id)
    {
        monitor.CreateSession(url, id);
        road.Settle();
        monitor.ActivateSession(url, id);
    }

    // One period of the timer: one report.
    void Report()
    {
        manualTimer->Advance(browse_detection::ReportPeriodMs);
    }

    // Whether the detector follows the monitor and has its report scheduled, each.
    std::pair<std::size_t, std::size_t> Subscriptions() const
    {
        return {monitor.SubscriberCount(), manualTimer->Pending()};
    }

    std::vector<std::string> Traces(std::uint32_t level) const
    {
        return road.Traces(level);
    }

    // Published in the locator, so declared before it.
    host::WebSessionMonitor monitor;
    const oxa::objptr_t<host::ManualTimerService> manualTimer = host::CreateManualTimerService();
    RefusingTimer timer{*manualTimer};
    ScriptedCategories scripted;
    ScriptedCategoriesFactory scriptedFactory{scripted};
    CloudRoad road{BrowseCloudTable()};
};

inline constexpr std::pair<std::size_t, std::size_t> Subscribed{1, 1};
inline constexpr std::pair<std::size_t, std::size_t> Unsubscribed{0, 0};

// Every test ends with nothing of the module left alive or allocated, and no sink referenced.
class BrowseDetectorTest : public ::testing::Test
{
protected:
    explicit BrowseDetectorTest(Cloud cloud = Cloud::Real) : m_host(cloud)
    {}
    ~BrowseDetectorTest() override
    {
        m_detector.Reset();
        m_host.road.Settle();
        EXPECT_EQ(m_host.Subscriptions(), Unsubscribed);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.road.core.allocator.LiveBlocks(), m_blocksBefore);
        for (const RecordingSink* sink : {&m_first, &m_second, &m_third}) {
            EXPECT_EQ(sink->References(), 0);
        }
        EXPECT_EQ(m_host.scripted.RequestReferences(), 0);
    }

    oxa::result_t Register(RecordingSink& sink, const Categories& categories)
    {
        oxa::types::vector_t<std::uint32_t> list;
        list.append(categories.begin(), categories.end());
        return m_detector->RegisterSink(list, &sink);
    }

    // Published in the detector, so declared before it.
    RecordingSink m_first;
    RecordingSink m_second;
    RecordingSink m_third;
    BrowseHost m_host;
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    const std::size_t m_blocksBefore = m_host.road.core.allocator.LiveBlocks();
    oxa::objptr_t<browse_detection::IBrowseDetector> m_detector = m_host.Detector();
};

} // namespace wz::test
