// The anti-banner task's event sink and the browser events object of a session: which host
// events each verdict and each page report becomes, with its traces, and what happens when a
// host sink fails, a service is missing or the task lets the sink go before the browser does.
#include "../fake_event_listener.h"
#include "facade_desktop/anti_banner/events/browser_banner_events.h"
#include "facade_desktop/anti_banner/events/task_event_sink.h"
#include "host/anti_banner_sinks.h"
#include "host/core_services.h"
#include "host/service_locator.h"
#include "host/tracer.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "wz/anti_banner/block_events.h"
#include "wz/anti_banner_facade/url_analyzer.h"
#include "wz/anti_banner_facade/verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wz::tests::anti_banner {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_banner::TrafficEventReason;
using wz::anti_banner_facade::Verdict;
using wz::anti_banner_facade::VerdictReason;
using wz::anti_banner_facade::VerdictSource;

// Two ways lead into the sink. A verdict from the request path goes straight to OnUrlAnalyzed and
// becomes a traffic event, plus a plugin event if the request is blocked. A page report goes to a
// browser events object, which knows the user and passes it to the same sink, where it becomes
// browser events and one plugin event. The fixture publishes recording host services, and at the
// end checks that neither module objects nor allocated blocks are left.
constexpr std::uint32_t BrowserPid = 4100;
// A code that the tests can find again in the traces, where it is printed as 0x80000221.
constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);
constexpr const char16_t* User = u"S-1-5-21-7";

// Returns copies in the order of recording, so a test that compares them with ElementsAre checks
// the order of the traces as well. The text may stand anywhere in a record.
std::vector<host::TraceRecord> RecordsWith(const host::Tracer& tracer, const std::string& text)
{
    std::vector<host::TraceRecord> found;
    for (const host::TraceRecord& record : tracer.Records()) {
        if (record.text.find(text) != std::string::npos) {
            found.push_back(record);
        }
    }
    return found;
}

class EventSinkHost : public ::testing::Test
{
protected:
    EventSinkHost()
    {
        sinks.PublishIn(core.locator);
        core.locator.Publish<wz::anti_banner::IAntiBannerEventListener>(&listener);
        // Taken after the host services are published and before a test makes a sink, so the
        // difference at the end is what the test left behind.
        m_objectsBefore = oxa::detail::ModuleObjectCount();
    }

    ~EventSinkHost() override
    {
        // Runs after the locals of the test body have gone. Any reference still counted now was
        // leaked by the module and not just held by the test.
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(core.allocator.LiveBlocks(), 0U);
    }

    // Binds a sink to the user S-1-5-21-7, the way the browser gets it; the user's name then
    // appears in the traces of each report.
    oxa::objptr_t<browser_integration::anti_banner::IAntiBannerSessionEvents>
    BrowserEvents(const oxa::objptr_t<wz::anti_banner::TaskEventSink>& sink)
    {
        return wz::anti_banner::CreateBrowserBannerEvents(&core.locator, sink, oxa::string16_t(User));
    }

public:
    // Published in the locator, so declared before it.
    host::AntiBannerSinks sinks;
    FakeEventListener listener;
    host::CoreServices core;

private:
    std::int32_t m_objectsBefore = 0;
};

// One verdict with the reason its traffic event must carry and whether the request counts as
// blocked.
struct VerdictCase
{
    Verdict verdict;
    TrafficEventReason reason;
    bool blocked;
};

class VerdictEvents : public EventSinkHost, public ::testing::WithParamInterface<VerdictCase>
{};

TEST_P(VerdictEvents, BecomeOneTrafficEventAndAPluginEventWhenBlocked)
{
    const auto& [verdict, reason, blocked] = GetParam();
    const auto sink = wz::anti_banner::CreateTaskEventSink(&core.locator);

    EXPECT_EQ(sink->OnUrlAnalyzed({u"http://ads.example.net/b.png", u"http://www.example.org/", verdict, BrowserPid}),
              oxa::result::Ok);

    // Every verdict gives exactly one traffic event, blocked or not, with both the request URL and
    // the page URL.
    EXPECT_THAT(sinks.traffic.Events(),
                ElementsAre(host::TrafficEventRecord{u"http://ads.example.net/b.png", u"http://www.example.org/",
                                                     blocked, BrowserPid, reason}));
    if (blocked) {
        // The plugin hears about the page and not about the blocked URL, with an amount of 1 as a
        // verdict is about a single request.
        EXPECT_THAT(listener.events.All(), ElementsAre(PluginEventRecord{u"http://www.example.org/", BrowserPid, 1}));
    } else {
        EXPECT_THAT(listener.events.All(), IsEmpty());
    }
    // Browser events come from page reports only; a verdict must not add one, or a blocked element
    // could be counted twice.
    EXPECT_THAT(sinks.browser.Events(), IsEmpty());
}

// The source and the reason together pick the event's reason: WhiteRequestUrl gives one value for
// DataBase and another for UserLists. A pair without a value of its own, such as DataBase with
// WhiteDomain, becomes Other.
INSTANTIATE_TEST_SUITE_P(
    EveryPair, VerdictEvents,
    ::testing::Values(
        VerdictCase{
            {VerdictSource::DataBase, VerdictReason::WhiteWebPage}, TrafficEventReason::DataBaseWhiteWebPage, false},
        VerdictCase{{VerdictSource::DataBase, VerdictReason::WhiteRequestUrl},
                    TrafficEventReason::DataBaseWhiteRequestUrl,
                    false},
        VerdictCase{{VerdictSource::DataBase, VerdictReason::BlackRequestUrl},
                    TrafficEventReason::DataBaseBlackRequestUrl,
                    true},
        VerdictCase{
            {VerdictSource::UserLists, VerdictReason::WhiteDomain}, TrafficEventReason::UserListsWhiteDomain, false},
        VerdictCase{{VerdictSource::UserLists, VerdictReason::WhiteRequestUrl},
                    TrafficEventReason::UserListsWhiteRequestUrl,
                    false},
        VerdictCase{{VerdictSource::UserLists, VerdictReason::BlackRequestUrl},
                    TrafficEventReason::UserListsBlackRequestUrl,
                    true},
        VerdictCase{{VerdictSource::DataBase, VerdictReason::PartnerWebPage},
                    TrafficEventReason::DataBasePartnerWebPage,
                    false},
        VerdictCase{{VerdictSource::Undefined, VerdictReason::Undefined}, TrafficEventReason::Other, false},
        // A pair that the request path never makes still blocks by its reason alone.
        VerdictCase{{VerdictSource::Undefined, VerdictReason::BlackRequestUrl}, TrafficEventReason::Other, true},
        VerdictCase{{VerdictSource::UserLists, VerdictReason::PartnerWebPage}, TrafficEventReason::Other, false},
        VerdictCase{{VerdictSource::DataBase, VerdictReason::WhiteDomain}, TrafficEventReason::Other, false},
        VerdictCase{{VerdictSource::DataBase, VerdictReason::Undefined}, TrafficEventReason::Other, false},
        // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): a source no request path makes.
        VerdictCase{{static_cast<VerdictSource>(7), VerdictReason::WhiteWebPage}, TrafficEventReason::Other, false}));

TEST_F(EventSinkHost, TracesEachPublicationWithTheHostsAnswer)
{
    // Both receivers fail, and the sink still answers Ok: the failures of the host are traced and
    // not handed back to the request path.
    sinks.traffic.Answer(HostFailure);
    listener.answer = HostFailure;
    const auto sink = wz::anti_banner::CreateTaskEventSink(&core.locator);

    EXPECT_EQ(sink->OnUrlAnalyzed({u"http://ads.example.net/b.png",
                                   u"http://www.example.org/",
                                   {VerdictSource::DataBase, VerdictReason::BlackRequestUrl},
                                   BrowserPid}),
              oxa::result::Ok);

    // Each publication is traced before the call and again with its result. The traffic event goes
    // first, and its failure does not keep the plugin event from being sent.
    EXPECT_THAT(
        RecordsWith(core.tracer, "TaskEventSink"),
        ElementsAre(
            host::TraceRecord{oxa::trace_level::Info, "TaskEventSink created"},
            host::TraceRecord{oxa::trace_level::Info, "TaskEventSink. Publish block (traffic) event to product"},
            host::TraceRecord{oxa::trace_level::Info,
                              "TaskEventSink. Publish block (traffic) event to product, result = "
                              "0x80000221"},
            host::TraceRecord{oxa::trace_level::Info, "TaskEventSink. Publish block (traffic/browser) event to plugin"},
            host::TraceRecord{oxa::trace_level::Info, "TaskEventSink. Publish block (traffic/browser) event to plugin, "
                                                      "result = 0x80000221"}));
    // The listener was really called; its failing answer came after it had recorded the event.
    EXPECT_EQ(listener.events.Count(), 1U);
}

class PageReports : public EventSinkHost, public ::testing::WithParamInterface<std::uint32_t>
{};

// Runs one report for each amount and follows it to all three receivers.
TEST_P(PageReports, BecomeOneBrowserEventPerElementAndOnePluginEvent)
{
    const std::uint32_t blockedAmount = GetParam();
    const auto events = BrowserEvents(wz::anti_banner::CreateTaskEventSink(&core.locator));

    // The page URL arrives as UTF-8: the two bytes C3 A9 are one letter, which the sinks must
    // receive as the single UTF-16 unit 00E9.
    EXPECT_EQ(
        events->OnWebPageProcessed({BrowserPid, oxa::string8_t("http://www.example.org/\xC3\xA9"), blockedAmount}),
        oxa::result::Ok);

    const std::u16string page = u"http://www.example.org/\u00E9";
    // Builds as many equal records as there are blocked elements: three for 3, and an empty list
    // for 0.
    EXPECT_EQ(sinks.browser.Events(), std::vector<host::BrowserEventRecord>(blockedAmount, {page, BrowserPid}));
    // One plugin event whatever the amount, so a page with nothing blocked is still reported to
    // the plugin, with 0.
    EXPECT_THAT(listener.events.All(), ElementsAre(PluginEventRecord{page, BrowserPid, blockedAmount}));
    EXPECT_THAT(sinks.traffic.Events(), IsEmpty());
    EXPECT_THAT(RecordsWith(core.tracer, "WebPageProcessed for user"),
                ElementsAre(host::TraceRecord{oxa::trace_level::Info,
                                              "TaskEventSink. WebPageProcessed for user = S-1-5-21-7, pid = 4100, "
                                              "blocked amount = " +
                                                  std::to_string(blockedAmount)}));
    // Each browser event has a result trace of its own, so the number of traces follows the amount
    // too.
    EXPECT_EQ(RecordsWith(core.tracer, "Publish block (browser) event to product, result = 0x00000000").size(),
              blockedAmount);
}

// 0 checks that a page without blocked elements is still reported, 1 is the plain case, and 3
// tells one event per element from one per page.
INSTANTIATE_TEST_SUITE_P(Amounts, PageReports, ::testing::Values(0U, 1U, 3U));

TEST_F(EventSinkHost, APageReportThatCannotBePassedOnIsTracedAndAnsweredWithZero)
{
    const auto events = BrowserEvents(wz::anti_banner::CreateTaskEventSink(&core.locator));

    // The byte FF never occurs in UTF-8, so the URL cannot be converted. The browser is answered
    // with Ok nevertheless.
    EXPECT_EQ(events->OnWebPageProcessed({BrowserPid, oxa::string8_t("http://www.example.org/\xFF"), 2}),
              oxa::result::Ok);

    // The report claims 2 elements, but none is published: the conversion comes before the first
    // event, so no half-sent report is possible.
    EXPECT_THAT(sinks.browser.Events(), IsEmpty());
    EXPECT_THAT(listener.events.All(), IsEmpty());
    EXPECT_THAT(
        RecordsWith(core.tracer, "OnWebPageProcessed failed"),
        ElementsAre(host::TraceRecord{oxa::trace_level::Warning, "OnWebPageProcessed failed for user = S-1-5-21-7"}));
}

TEST_F(EventSinkHost, TheBrowserEventsOutliveTheTasksReferenceToTheSink)
{
    auto sink = wz::anti_banner::CreateTaskEventSink(&core.locator);
    const auto events = BrowserEvents(sink);
    EXPECT_THAT(
        RecordsWith(core.tracer, "BrowserBannerEvents"),
        ElementsAre(host::TraceRecord{oxa::trace_level::Info, "BrowserBannerEvents for user = S-1-5-21-7 created"}));

    // Drops the test's reference. The events object has one of its own, without which the next
    // call would reach a destroyed sink.
    sink.Reset();
    EXPECT_EQ(events->OnWebPageProcessed({BrowserPid, oxa::string8_t("http://www.example.org/"), 1}), oxa::result::Ok);

    EXPECT_THAT(sinks.browser.Events(), ElementsAre(host::BrowserEventRecord{u"http://www.example.org/", BrowserPid}));
    EXPECT_THAT(listener.events.All(), ElementsAre(PluginEventRecord{u"http://www.example.org/", BrowserPid, 1}));
}

TEST_F(EventSinkHost, AnswersItsOwnInterfaceOnly)
{
    const auto sink = wz::anti_banner::CreateTaskEventSink(&core.locator);
    const auto events = BrowserEvents(sink);
    // 0 is the id that every object here answers, whatever else it implements.
    for (const oxa::iid_t iid : {0U, wz::anti_banner_facade::IEventSink::Iid}) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(sink->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok) << iid;
    }
    // The events object holds a sink but must not pass for one: a browser that asks it for
    // IEventSink gets NoInterface.
    for (const oxa::iid_t iid :
         {wz::anti_banner::IAntiBannerEventListener::Iid, wz::anti_banner_facade::IEventSink::Iid}) {
        // A new pointer in each round, so the null check below cannot be met or spoilt by an
        // earlier answer.
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(events->QueryInterface(iid, found.ReceiveObject()), oxa::result::NoInterface) << iid;
        EXPECT_EQ(found.Get(), nullptr);
    }
    oxa::objptr_t<oxa::IObject> first;
    EXPECT_EQ(events->QueryInterface(0, first.ReceiveObject()), oxa::result::Ok);
}

// Stands apart from EventSinkHost because each case needs a locator in which one service fails,
// and the sink is never made.
class MissingService : public ::testing::TestWithParam<oxa::iid_t>
{};

TEST_P(MissingService, MakesNoSink)
{
    // The sinks and the listener are declared before the core services, so that they are destroyed
    // after the locator they are published in.
    host::AntiBannerSinks sinks;
    FakeEventListener listener;
    host::CoreServices core;
    sinks.PublishIn(core.locator);
    core.locator.Publish<wz::anti_banner::IAntiBannerEventListener>(&listener);
    // Overrides a single service, the one given as the parameter; the other two can still be
    // found.
    core.locator.Fail(GetParam(), oxa::result::NotFound);
    const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();

    // The failed lookup comes out as an exception, so the caller never gets a sink that lacks one
    // of its receivers.
    EXPECT_THROW(wz::anti_banner::CreateTaskEventSink(&core.locator), oxa::CheckResultFailedException);

    // Services found before the failing one are already held at that point, and the half-made sink
    // has to release them and its own memory.
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore);
    EXPECT_EQ(core.allocator.LiveBlocks(), 0U);
}

// One case for each service the sink needs, so the failure strikes at every stage of its making,
// with none, some or most of the references already taken.
INSTANTIATE_TEST_SUITE_P(EachOfThree, MissingService,
                         ::testing::Values(wz::anti_banner::ITrafficBlockEventSink::Iid,
                                           wz::anti_banner::IBrowserBlockEventSink::Iid,
                                           wz::anti_banner::IAntiBannerEventListener::Iid));

} // namespace
} // namespace wz::tests::anti_banner
