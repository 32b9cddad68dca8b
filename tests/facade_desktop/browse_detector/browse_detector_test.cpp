// The browse detector through its interface, over the stand-in host's web session monitor, a timer
// driven by hand and the cloud: what each sink hears of which sessions, when the detector follows
// the monitor, and what a failed subscription leaves behind.
#include "browse_detector_test_host.h"
#include "browser_integration/web_session_monitor.h"
#include "host/service_locator.h"
#include "host/web_session_monitor.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/runnable.h"
#include "wz/browse_detection/browse_detector.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using wz::test::BrowseDetectorTest;
using wz::test::BrowseHost;
using wz::test::Categories;
using wz::test::Cloud;
using wz::test::FirstId;
using wz::test::Heard;
using wz::test::NewsUrl;
using wz::test::RecordingSink;
using wz::test::ScriptedCategories;
using wz::test::SecondId;
using wz::test::ShopUrl;
using wz::test::Subscribed;
using wz::test::ThirdId;
using wz::test::Unsubscribed;

// Two different codes, so a test that provokes two failures at once can tell the one answered from
// the one only traced. 0x8000006A is -2147483648 + 106.
constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);
// The same as a signed decimal number.
constexpr const char* HostFailureNumber = "-2147483542";
constexpr auto CloudFailure = static_cast<oxa::result_t>(0x80000221U);

// Runs over the real cloud road and BrowseCloudTable, from which the expected numbers follow:
// NewsUrl is answered {21, 5, 21} and heard as {5, 21}, ShopUrl as {7}. The detector exists before
// the test body starts, with no sink registered.
class BrowseDetection : public BrowseDetectorTest
{};

TEST_F(BrowseDetection, TellsEachSinkTheCategoriesItAskedForOfEveryActiveSession)
{
    ASSERT_EQ(Register(m_first, {21}), oxa::result::Ok);
    ASSERT_EQ(Register(m_second, {}), oxa::result::Ok);
    ASSERT_EQ(Register(m_third, {7}), oxa::result::Ok);
    m_host.Browse(NewsUrl, FirstId);
    // In the background, and gone.
    m_host.monitor.CreateSession(NewsUrl, SecondId);
    m_host.Browse(NewsUrl, ThirdId);
    // Closed after it was answered and activated, so only the closing can keep it out of the
    // report.
    m_host.monitor.CloseSession(NewsUrl, ThirdId);
    m_host.road.Settle();

    m_host.Report();
    EXPECT_THAT(m_first.Take(), ElementsAre(Heard{NewsUrl, {21}}));
    EXPECT_THAT(m_second.Take(), ElementsAre(Heard{NewsUrl, {5, 21}})) << "ascending, each once";
    EXPECT_THAT(m_third.Take(), IsEmpty());

    m_host.Report();
    EXPECT_THAT(m_first.Take(), ElementsAre(Heard{NewsUrl, {21}})) << "at every period while it is active";
    EXPECT_THAT(m_second.Take(), ElementsAre(Heard{NewsUrl, {5, 21}}));
    // Both sessions have the same URL and Heard holds no identifier, so the number of entries
    // decides: two would mean the first session is still reported, none that the second lost its
    // answer in the background.
    m_host.monitor.DeactivateSession(NewsUrl, FirstId);
    m_host.monitor.ActivateSession(NewsUrl, SecondId);
    m_host.Report();
    EXPECT_THAT(m_second.Take(), ElementsAre(Heard{NewsUrl, {5, 21}})) << "the other session";
    EXPECT_THAT(m_first.Take(), ElementsAre(Heard{NewsUrl, {21}}));
    EXPECT_THAT(m_third.Take(), IsEmpty());

    for (RecordingSink* sink : {&m_first, &m_second, &m_third}) {
        EXPECT_EQ(m_detector->UnregisterSink(sink), oxa::result::Ok);
    }
}

TEST_F(BrowseDetection, ReportsAnAnswerThatCameAfterTheActivationAtTheNextPeriod)
{
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    // Held before the session is created, because the lookup starts at the creation and not at the
    // activation.
    m_host.road.cloud.Hold(true);
    m_host.monitor.CreateSession(ShopUrl, FirstId);
    m_host.monitor.ActivateSession(ShopUrl, FirstId);
    m_host.Report();
    EXPECT_THAT(m_first.Take(), IsEmpty()) << "no answer yet";

    m_host.road.Settle();
    m_host.Report();
    EXPECT_THAT(m_first.Take(), ElementsAre(Heard{ShopUrl, {7}}));
    EXPECT_EQ(m_host.road.cloud.Lookups(), 1U) << "one lookup per session";
    EXPECT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok);
}

TEST_F(BrowseDetection, KeepsTheFirstOfTwoSessionsWithOneIdentifier)
{
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    m_host.monitor.CreateSession(NewsUrl, FirstId);
    // Creates the same identifier with another URL and activates it under that URL. The detector
    // goes by the identifier alone, so the activation reaches the session it already has, and the
    // {7} of ShopUrl is not heard.
    m_host.Browse(ShopUrl, FirstId);
    m_host.Report();
    EXPECT_THAT(m_first.Take(), ElementsAre(Heard{NewsUrl, {5, 21}}));
    EXPECT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok);
}

TEST_F(BrowseDetection, FollowsNoSessionWhoseUrlOrLookupFails)
{
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    m_host.monitor.Fail(wz::host::WebSessionMonitorCall::SessionUrl, HostFailure);
    EXPECT_THAT(m_host.monitor.CreateSession(NewsUrl, FirstId), ElementsAre(HostFailure));
    m_host.monitor.Fail(wz::host::WebSessionMonitorCall::SessionUrl, oxa::result::Ok);
    // The cloud refuses an empty URL.
    EXPECT_THAT(m_host.monitor.CreateSession(u"", SecondId), ElementsAre(oxa::result::UnknownException));
    // The URL can be read again by now, yet an activation does not bring back a session whose
    // creation failed.
    m_host.monitor.ActivateSession(NewsUrl, FirstId);
    m_host.monitor.ActivateSession(u"", SecondId);
    m_host.road.Settle();

    m_host.Report();
    EXPECT_THAT(m_first.Take(), IsEmpty());
    EXPECT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok);
}

TEST_F(BrowseDetection, SubscribesWithTheFirstSinkAndUnsubscribesWithTheLast)
{
    // The pair counts the monitor's subscribers and the timer's pending schedules, so it also
    // shows that both are made and dropped together.
    EXPECT_EQ(m_host.Subscriptions(), Unsubscribed) << "no sink, no subscription";
    ASSERT_EQ(Register(m_first, {21}), oxa::result::Ok);
    EXPECT_EQ(m_host.Subscriptions(), Subscribed);
    ASSERT_EQ(Register(m_second, {}), oxa::result::Ok);
    // A sink that is already registered is answered Ok and its new list is ignored. Had {7}
    // replaced {21}, the report below would be empty, since NewsUrl has only 5 and 21.
    ASSERT_EQ(Register(m_first, {7}), oxa::result::Ok);
    EXPECT_EQ(m_host.Subscriptions(), Subscribed) << "subscribed once";

    m_host.Browse(NewsUrl, FirstId);
    m_host.Report();
    EXPECT_THAT(m_first.Take(), ElementsAre(Heard{NewsUrl, {21}})) << "the first list stays";
    EXPECT_THAT(m_second.Take(), ElementsAre(Heard{NewsUrl, {5, 21}}));

    EXPECT_EQ(m_detector->UnregisterSink(&m_third), oxa::result::Ok) << "not registered";
    EXPECT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok);
    EXPECT_EQ(m_host.Subscriptions(), Subscribed);
    m_host.Report();
    EXPECT_THAT(m_first.Take(), IsEmpty());
    EXPECT_THAT(m_second.Take(), ElementsAre(Heard{NewsUrl, {5, 21}}));
    EXPECT_EQ(m_detector->UnregisterSink(&m_second), oxa::result::Ok);
    EXPECT_EQ(m_host.Subscriptions(), Unsubscribed);

    // The monitor still has the session from above open and active, but the detector learns of
    // sessions only from events it gets while subscribed, and it forgot the earlier ones with the
    // last subscription.
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    EXPECT_EQ(m_host.Subscriptions(), Subscribed);
    m_host.Report();
    EXPECT_THAT(m_first.Take(), IsEmpty()) << "a new subscription knows no session yet";
    EXPECT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok);
}

TEST_F(BrowseDetection, UnsubscribesWhenItGoesWithSinksLeft)
{
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    ASSERT_EQ(Register(m_second, {}), oxa::result::Ok);
    // Drops the test's reference with two sinks still registered. Neither the subscription nor the
    // schedule may keep the detector alive, and the teardown checks that it released both sinks.
    m_detector.Reset();
    EXPECT_EQ(m_host.Subscriptions(), Unsubscribed);
}

TEST_F(BrowseDetection, RefusesANullSink)
{
    EXPECT_EQ(m_detector->RegisterSink({}, nullptr), oxa::result::UnknownException);
    EXPECT_EQ(m_detector->UnregisterSink(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(m_host.Subscriptions(), Unsubscribed);
    EXPECT_EQ(m_host.Traces(300).size(), 2U);
}

TEST_F(BrowseDetection, AnswersOnlyItsOwnInterface)
{
    oxa::objptr_t<oxa::IObject> other;
    for (const oxa::iid_t iid : {oxa::IRunnable::Iid, wz::browse_detection::IBrowseDetectionSink::Iid,
                                 wz::browse_detection::ISinkRegistrar::Iid}) {
        EXPECT_EQ(m_detector->QueryInterface(iid, other.ReceiveObject()), oxa::result::NoInterface) << iid;
        EXPECT_FALSE(other);
    }
}

TEST_F(BrowseDetection, AFailedUnsubscriptionIsAnsweredAndTheDetectorCountsAsUnsubscribed)
{
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    m_host.monitor.Fail(wz::host::WebSessionMonitorCall::Unsubscribe, HostFailure);
    EXPECT_EQ(m_detector->UnregisterSink(&m_first), HostFailure);
    EXPECT_EQ(m_host.Subscriptions(), Unsubscribed);
    EXPECT_THAT(
        m_host.Traces(300),
        ElementsAre(std::string("Failed to unsubscribe from web session monitor events, error: ") + HostFailureNumber));

    // The failure stays set until it is lifted. A detector that still believed itself subscribed
    // would skip the subscription below, and the counts would stay at 0.
    m_host.monitor.Fail(wz::host::WebSessionMonitorCall::Unsubscribe, oxa::result::Ok);
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    EXPECT_EQ(m_host.Subscriptions(), Subscribed);
    EXPECT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok);
}

// A sink that cannot take a report does not keep the others from it.
TEST_F(BrowseDetection, AFailingSinkTouchesNoOtherSink)
{
    // Lives on the test's stack, while the detector belongs to the fixture and outlives the test
    // body, so this sink has to be unregistered before the test ends.
    RecordingSink failing(HostFailure);
    ASSERT_EQ(Register(failing, {}), oxa::result::Ok);
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    ASSERT_EQ(Register(m_second, {}), oxa::result::Ok);
    m_host.Browse(NewsUrl, FirstId);
    m_host.Browse(ShopUrl, SecondId);
    // Both sessions are active, so each sink is called twice in one period. The failing sink hears
    // the second session too: a failure does not remove it.
    m_host.Report();
    EXPECT_THAT(failing.Take(), ElementsAre(Heard{NewsUrl, {5, 21}}, Heard{ShopUrl, {7}}));
    EXPECT_THAT(m_first.Take(), ElementsAre(Heard{NewsUrl, {5, 21}}, Heard{ShopUrl, {7}}));
    EXPECT_THAT(m_second.Take(), ElementsAre(Heard{NewsUrl, {5, 21}}, Heard{ShopUrl, {7}}));
    EXPECT_EQ(m_host.Traces(300).size(), 2U) << "one for each of its failures";
    for (RecordingSink* sink : {&failing, &m_first, &m_second}) {
        EXPECT_EQ(m_detector->UnregisterSink(sink), oxa::result::Ok);
    }
}

// Uses no fixture, because the fixture would create its detector before the test could take a
// service away.
TEST(BrowseDetectorCreation, NeedsTheTimerServiceAndTheWebSessionMonitor)
{
    for (const oxa::iid_t missing :
         {app_core::ITimerService::Iid, browser_integration::web_session_monitor::IWebSessionMonitor::Iid}) {
        BrowseHost host;
        // Counted with the host already built, so that only leftovers of the failed creation could
        // change the number.
        const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();
        host.road.core.locator.Fail(missing, oxa::result::NotFound);
        EXPECT_FALSE(host.Detector(oxa::result::NotFound)) << missing;
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore);
    }
}

// The same sink behind categories that the scripted cloud answers.
class ScriptedBrowseDetection : public BrowseDetectorTest
{
protected:
    // ScriptedCategories answers inside AnalyzeAsync, so a scripted session has its categories by
    // the time CreateSession returns, and the script has to be set before that.
    ScriptedBrowseDetection() : BrowseDetectorTest(Cloud::Scripted)
    {}
};

// One row: what the cloud answers, the list the sink registers with and what it hears. An empty
// list in heard expects one call with no categories, which is not the same as no call.
struct Filtering
{
    const char* name;
    Categories answer;
    Categories filter;
    // Nothing when the sink is not called.
    std::optional<Categories> heard;

    friend void PrintTo(const Filtering& filtering, std::ostream* out)
    {
        *out << filtering.name;
    }
};

class CategoryFilters : public ScriptedBrowseDetection, public ::testing::WithParamInterface<Filtering>
{};

TEST_P(CategoryFilters, GiveASinkTheCategoriesItShares)
{
    const Filtering& filtering = GetParam();
    // The final true is needed for a report: the row Unknown in the next suite has false there and
    // is not heard.
    wz::url_reputation::wcc::Response answer{wz::url_reputation::wcc::Status::Categorized, {}, true};
    answer.categories.append(filtering.answer.begin(), filtering.answer.end());
    m_host.scripted.Set(NewsUrl, {answer});
    ASSERT_EQ(Register(m_first, filtering.filter), oxa::result::Ok);
    m_host.Browse(NewsUrl, FirstId);
    m_host.Report();

    if (filtering.heard) {
        EXPECT_THAT(m_first.Take(), ElementsAre(Heard{NewsUrl, *filtering.heard}));
    } else {
        EXPECT_THAT(m_first.Take(), IsEmpty());
    }
    EXPECT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok);
}

// An empty filter takes every answer, even {}, which is heard as an empty list. A filter with
// entries needs at least one match, so {5} against {} gives no call. In UnsortedWithRepeats the
// answer shrinks to {5, 21}, the 30 in the filter matches nothing and its second 21 adds nothing.
INSTANTIATE_TEST_SUITE_P(Lists, CategoryFilters,
                         ::testing::Values(Filtering{"EveryCategory", {21, 5, 21}, {}, Categories{5, 21}},
                                           Filtering{"OneOfThem", {21, 5, 21}, {21}, Categories{21}},
                                           Filtering{"NoneOfThem", {21, 5, 21}, {7}, std::nullopt},
                                           Filtering{
                                               "UnsortedWithRepeats", {21, 5, 21}, {30, 21, 5, 21}, Categories{5, 21}},
                                           Filtering{"EveryCategoryOfNone", {}, {}, Categories{}},
                                           Filtering{"SomeOfNone", {}, {5}, std::nullopt}),
                         [](const ::testing::TestParamInfo<Filtering>& test) { return test.param.name; });

struct Unreported
{
    const char* name;
    // Nothing: the cloud never answers.
    std::optional<ScriptedCategories::Script> script;
    // What the detector answers the monitor for the creation. It is a failure only when the lookup
    // does not start; a failure told to the notifier is not passed on here.
    oxa::result_t created;
    std::vector<std::string> warnings;

    friend void PrintTo(const Unreported& unreported, std::ostream* out)
    {
        *out << unreported.name;
    }
};

class UnreportedSessions : public ScriptedBrowseDetection, public ::testing::WithParamInterface<Unreported>
{};

TEST_P(UnreportedSessions, AreNeverReported)
{
    const Unreported& unreported = GetParam();
    if (unreported.script) {
        m_host.scripted.Set(NewsUrl, *unreported.script);
    }
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    EXPECT_THAT(m_host.monitor.CreateSession(NewsUrl, FirstId), ElementsAre(unreported.created));
    m_host.monitor.ActivateSession(NewsUrl, FirstId);
    m_host.Report();

    EXPECT_THAT(m_first.Take(), IsEmpty());
    EXPECT_EQ(m_host.Traces(500), unreported.warnings);
    EXPECT_THAT(m_host.scriptedFactory.Modes(), ElementsAre(wz::url_reputation::AnalyzerMode::CloudOnly));
    EXPECT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok);
}

// Script takes the answer, the failure told to the notifier and the refusal of the call itself, in
// that order. FailedLookup sets the second, which leaves the creation Ok and traces a warning.
// RefusedLookup sets the third, which the creation answers without a warning. With NoAnswer the
// request is handed out and never completed, and the teardown checks that its reference was given
// back.
INSTANTIATE_TEST_SUITE_P(
    Answers, UnreportedSessions,
    ::testing::Values(
        Unreported{"NoAnswer", std::nullopt, oxa::result::Ok, {}},
        Unreported{"Unknown",
                   ScriptedCategories::Script{{wz::url_reputation::wcc::Status::Categorized, {5}, false}},
                   oxa::result::Ok,
                   {}},
        Unreported{"FailedLookup",
                   ScriptedCategories::Script{{}, CloudFailure},
                   oxa::result::Ok,
                   {"Async request failed, result = 0x80000221, url = http://news.example.com/today"}},
        Unreported{"RefusedLookup", ScriptedCategories::Script{{}, oxa::result::Ok, CloudFailure}, CloudFailure, {}}),
    [](const ::testing::TestParamInfo<Unreported>& test) { return test.param.name; });

// Where a subscription can fail, and how a test makes it fail there, or work again with 0.
struct SubscriptionFailure
{
    const char* name;
    std::function<void(BrowseHost&, oxa::result_t)> fail;

    friend void PrintTo(const SubscriptionFailure& failure, std::ostream* out)
    {
        *out << failure.name;
    }
};

class FailedSubscriptions : public ScriptedBrowseDetection, public ::testing::WithParamInterface<SubscriptionFailure>
{};

TEST_P(FailedSubscriptions, LeaveTheSinkUnregisteredAndTheNextSinkSubscribes)
{
    GetParam().fail(m_host, HostFailure);
    EXPECT_EQ(Register(m_first, {}), HostFailure);
    // Whatever was done before the failing step is undone. In the row Timer the monitor is already
    // subscribed when the schedule is refused, and both counts must be back at 0.
    EXPECT_EQ(m_host.Subscriptions(), Unsubscribed);
    EXPECT_EQ(m_first.References(), 0) << "the sink is not kept";
    const auto errors = m_host.Traces(300);
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors.back(), StartsWith("CheckResultFailedException"));
    std::ostringstream sink;
    // The detector traces the interface pointer it was given. The cast to the interface comes
    // first, because a base may lie at another address than the RecordingSink itself.
    sink << static_cast<const void*>(static_cast<wz::browse_detection::IBrowseDetectionSink*>(&m_first));
    EXPECT_THAT(m_host.Traces(700), Contains("Unregister sink = " + sink.str())) << "the roll-back is traced";

    GetParam().fail(m_host, oxa::result::Ok);
    // Only the first sink makes the detector subscribe, so this call would leave it unsubscribed
    // if m_first had stayed registered.
    EXPECT_EQ(Register(m_second, {}), oxa::result::Ok);
    EXPECT_EQ(m_host.Subscriptions(), Subscribed);
    m_host.scripted.Set(NewsUrl, {{wz::url_reputation::wcc::Status::Categorized, {21}, true}});
    m_host.Browse(NewsUrl, FirstId);
    m_host.Report();
    EXPECT_THAT(m_second.Take(), ElementsAre(Heard{NewsUrl, {21}}));
    EXPECT_THAT(m_first.Take(), IsEmpty());
    EXPECT_EQ(m_detector->UnregisterSink(&m_second), oxa::result::Ok);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailedSubscriptions,
    ::testing::Values(SubscriptionFailure{"Analyzer", [](BrowseHost& host,
                                                         oxa::result_t code) { host.scriptedFactory.refusal = code; }},
                      SubscriptionFailure{"Monitor",
                                          [](BrowseHost& host, oxa::result_t code) {
                                              host.monitor.Fail(wz::host::WebSessionMonitorCall::Subscribe, code);
                                          }},
                      SubscriptionFailure{"Timer",
                                          [](BrowseHost& host, oxa::result_t code) { host.timer.refusal = code; }}),
    [](const ::testing::TestParamInfo<SubscriptionFailure>& test) { return test.param.name; });

TEST_F(ScriptedBrowseDetection, TracesItsSinksAndSubscriptions)
{
    ASSERT_EQ(Register(m_first, {}), oxa::result::Ok);
    ASSERT_EQ(m_detector->UnregisterSink(&m_first), oxa::result::Ok);

    std::ostringstream sink;
    sink << static_cast<const void*>(static_cast<wz::browse_detection::IBrowseDetectionSink*>(&m_first));
    // Not const, because the traces from before the detector's creation are cut off below. Without
    // the creation trace the erase would empty the list and the comparison would fail.
    auto traces = m_host.Traces(700);
    // The cloud road's own come first.
    traces.erase(traces.begin(), std::find(traces.begin(), traces.end(), "BrowseDetector created"));
    EXPECT_THAT(traces, ElementsAre("BrowseDetector created", "Register new sink = " + sink.str(),
                                    "Subscribe to web session monitor events", "Unregister sink = " + sink.str(),
                                    "Unsubscribe from web session monitor events"));
}

TEST_F(ScriptedBrowseDetection, TracesAFailedRollBackBeforeTheFailureItUndoes)
{
    // The schedule comes after the monitor's subscription, so refusing it makes the roll-back
    // unsubscribe, and that fails too. The caller gets the original HostFailure; CloudFailure,
    // -2147483648 + 545 = -2147483103, appears only in the traces.
    m_host.timer.refusal = HostFailure;
    m_host.monitor.Fail(wz::host::WebSessionMonitorCall::Unsubscribe, CloudFailure);
    EXPECT_EQ(Register(m_first, {}), HostFailure);

    const auto errors = m_host.Traces(300);
    // The failed unsubscription is traced twice, in two wordings, and the exception that started
    // the roll-back comes last.
    ASSERT_EQ(errors.size(), 3U);
    EXPECT_EQ(errors[0], "Failed to unsubscribe from web session monitor events, error: -2147483103");
    EXPECT_EQ(errors[1], "Failed to unsubscribe from web session monitor, error: -2147483103");
    EXPECT_THAT(errors[2], StartsWith("CheckResultFailedException"));
    EXPECT_EQ(m_host.Subscriptions(), Unsubscribed);
}

} // namespace
