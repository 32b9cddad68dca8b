/*
 * Starts asynchronous URL categorization requests and checks what their callbacks hear: one end
 * for a request that started, none for one that was refused. The tests over the real cloud road
 * cover cached answers, filtering, held answers and races with the cloud's thread. The scripted
 * ones play the cloud themselves, sending answers, failures and late notifications through the
 * notifier that the lookup keeps. Within a test the probe is declared before the pointer to its
 * request, because the probe's destructor waits until nothing refers to it and the request has to
 * go first.
 */
#include "cloud_categorizer_test_host.h"
#include "facade_desktop/categorization/cloud/cloud_categorizers.h"
#include "internal/oxa/exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace wz::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using AsyncCategorizerTest = CloudCategorizerTest;

TEST_F(AsyncCategorizerTest, TellsTheCachedVerdictBeforeTheRequestIsHandedOut)
{
    // The synchronous lookup fills the cache, so the request below is answered from it, inside
    // CreateRequest and without the cloud's thread.
    Lookup(*facade::CreateUrlCategorizerCloud(Locator()), CategorizedUrl);
    CallbackProbe callback;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    ASSERT_EQ(StartRequest(*AsyncCategorizer(), CategorizedUrl, &callback, request), oxa::result::Ok);

    // Sorted as every verdict the facade hands out.
    EXPECT_THAT(callback.Ends(), ElementsAre(VerdictHeard(Present({{}, {FromCloud(3), FromCloud(7)}, {}}))));
    // Cancel after the end still succeeds; neither it nor the release adds a second end.
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    request.Reset();
    EXPECT_EQ(callback.Count(), 1U);
    // The one lookup is the synchronous one; a second would mean that the request went past the
    // cache.
    EXPECT_EQ(m_road.cloud.Lookups(), 1U);
}

TEST_F(AsyncCategorizerTest, TellsTheCloudsVerdictFilteredBySettings)
{
    // The held cloud keeps both requests pending until Settle, so the check that nothing was heard
    // yet cannot race with an answer.
    m_road.cloud.Hold(true);
    CallbackProbe filtered;
    CallbackProbe plain;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> categorized;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> known;
    // The cloud knows categories 7 and 3, the settings want 7 and 30: only 7 is in both. 3 is
    // dropped, and 30 is not made up.
    ASSERT_EQ(StartRequest(*AsyncCategorizer(SettingsOf(1, {7, 30})), CategorizedUrl, &filtered, categorized),
              oxa::result::Ok);
    ASSERT_EQ(StartRequest(*AsyncCategorizer(), PlainUrl, &plain, known), oxa::result::Ok);
    EXPECT_THAT(filtered.Ends(), IsEmpty());

    m_road.Settle();
    EXPECT_THAT(filtered.Ends(), ElementsAre(VerdictHeard(Present({{}, {FromCloud(7)}, {}}))));
    // A known URL without categories gives a verdict that is present and empty, unlike an unknown
    // URL, whose verdict is absent.
    EXPECT_THAT(plain.Ends(), ElementsAre(VerdictHeard(Present({}))));
}

TEST_F(AsyncCategorizerTest, CancelsWhenAskedOrReleasedAndTellsItOnce)
{
    // Without the hold an answer could come before the cancels and end the requests with a
    // verdict.
    m_road.cloud.Hold(true);
    const auto categorizer = AsyncCategorizer();
    CallbackProbe cancelled;
    CallbackProbe released;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> first;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> second;
    ASSERT_EQ(StartRequest(*categorizer, CategorizedUrl, &cancelled, first), oxa::result::Ok);
    ASSERT_EQ(StartRequest(*categorizer, PlainUrl, &released, second), oxa::result::Ok);

    // The callback hears the cancel before Cancel returns, on the calling thread's time, not at
    // some later notification.
    EXPECT_EQ(first->Cancel(), oxa::result::Ok);
    EXPECT_THAT(cancelled.Ends(), ElementsAre(CancelHeard()));
    // Letting go of the last reference to a pending request counts as a cancel and is told in the
    // same way.
    second.Reset();
    EXPECT_THAT(released.Ends(), ElementsAre(CancelHeard()));

    m_road.Settle();
    EXPECT_EQ(first->Cancel(), oxa::result::Ok);
    first.Reset();
    // One cancel came from Cancel and one from the release; the repeated Cancel and the release of
    // the ended request reach the cloud no more.
    EXPECT_EQ(m_road.cloud.Cancelled(), 2U);
    EXPECT_EQ(cancelled.Count(), 1U);
    EXPECT_EQ(released.Count(), 1U);
}

TEST_F(AsyncCategorizerTest, LetsACallbackReleaseItsRequest)
{
    // The answer has to wait until OnEnd has stored its action: the probe reads the action without
    // its lock and runs it for the first end only.
    m_road.cloud.Hold(true);
    CallbackProbe callback;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    ASSERT_EQ(StartRequest(*AsyncCategorizer(), CategorizedUrl, &callback, request), oxa::result::Ok);
    // On the cloud's thread, inside its notification.
    callback.OnEnd([&request] { request.Reset(); });

    m_road.Settle();
    EXPECT_THAT(callback.Ends(), ElementsAre(VerdictHeard(Present({{}, {FromCloud(3), FromCloud(7)}, {}}))));
    EXPECT_FALSE(request);
}

TEST_F(AsyncCategorizerTest, OffersOnlyItsOwnInterfaces)
{
    const auto categorizer = AsyncCategorizer();
    EXPECT_NO_THROW(oxa::query_interface_cast<facade::IUrlCategorizerAsync2>(categorizer.Get()));

    CallbackProbe callback;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    ASSERT_EQ(StartRequest(*categorizer, PlainUrl, &callback, request), oxa::result::Ok);
    oxa::objptr_t<oxa::IObject> found;
    EXPECT_EQ(request->QueryInterface(facade::IUrlCategorizerAsyncRequest::Iid, found.ReceiveObject()),
              oxa::result::Ok);
    EXPECT_EQ(request->QueryInterface(0, found.ReceiveObject()), oxa::result::Ok);
    // The notifier's interface belongs to the cloud's side; a caller holding the request cannot
    // reach it and tell ends of its own. The refusal also leaves the pointer empty, though the
    // query before had filled it.
    EXPECT_EQ(request->QueryInterface(wcc::IResponseNotifier::Iid, found.ReceiveObject()), oxa::result::NoInterface);
    EXPECT_FALSE(found);
}

TEST_F(AsyncCategorizerTest, IsNotMadeWithoutSettings)
{
    // Missing settings are a broken precondition of the creating function, which returns a pointer
    // and no result code, so it throws.
    EXPECT_THROW(facade::CreateUrlCategorizerAsyncFacade(Locator(), nullptr), oxa::CheckFailedException);
}

// Whatever the order in which the answer, Cancel and the last release meet, one end is told.
TEST_F(AsyncCategorizerTest, TellsOneEndWhenTheAnswerRacesCancelAndRelease)
{
    constexpr std::size_t Rounds = 200;
    const auto categorizer = AsyncCategorizer();
    // The probes outlive their rounds so that they are counted after Settle, when a late second
    // end would have shown. Each has its own allocation, since a request knows its address and the
    // vector moves its elements as it grows.
    std::vector<std::unique_ptr<CallbackProbe>> callbacks;
    for (std::size_t round = 0; round < Rounds; ++round) {
        callbacks.push_back(std::make_unique<CallbackProbe>());
        oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
        ASSERT_EQ(
            StartRequest(*categorizer, round % 2 == 0 ? CategorizedUrl : PlainUrl, callbacks.back().get(), request),
            oxa::result::Ok);
        // Every third round only releases, the others cancel first: round 3 releases a plain URL's
        // request, round 4 cancels and then releases a categorized one. The cloud is not held, so
        // its answer may fall before, between or after these steps.
        std::thread canceller([&request, round] {
            if (round % 3 != 0) {
                static_cast<void>(request->Cancel());
            }
            request.Reset();
        });
        // The thread uses the round's own request pointer by reference and must be done before
        // that goes out of scope.
        canceller.join();
    }
    m_road.Settle();
    for (const auto& callback : callbacks) {
        EXPECT_EQ(callback->Count(), 1U);
    }
}

using AsyncScriptedTest = ScriptedCloudTest;

TEST_F(AsyncScriptedTest, StartsOneLookupOfTheUrlInTheCloudsForm)
{
    CallbackProbe callback;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    // Only the scheme and the host are put in lower case; the path keeps its capital T.
    ASSERT_EQ(StartRequest(*AsyncCategorizer(), "HTTP://News.Example.COM/Today", &callback, request), oxa::result::Ok);
    EXPECT_THAT(m_categories.modes, ElementsAre(url_reputation::AnalyzerMode::CacheAndCloud));
    EXPECT_EQ(m_categories.request.url, "http://news.example.com/Today");
    EXPECT_THAT(m_urlNormalization.calls,
                ElementsAre(NormalizationProbe::Call{"HTTP://News.Example.COM/Today", 1, app_core::CanonicalUrlForm}));
}

// What a caller holds already, in the place where it asks for a new request.
class HeldRequest final : public host::HostObject<facade::IUrlCategorizerAsyncRequest>
{
public:
    oxa::result_t Cancel() noexcept override
    {
        return oxa::result::Ok;
    }
};

TEST_F(AsyncScriptedTest, RefusesBadArgumentsAndStartsNothing)
{
    const auto categorizer = AsyncCategorizer();
    CallbackProbe callback;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    EXPECT_EQ(StartRequest(*categorizer, "", &callback, request), FailedPrecondition);
    EXPECT_EQ(StartRequest(*categorizer, "http://a.example.com/", nullptr, request), FailedPrecondition);
    EXPECT_EQ(categorizer->CreateRequest(u"http://a.example.com/", &callback, nullptr), FailedPrecondition);
    // A place that already holds a request is refused as well. Writing over it would lose the
    // caller's reference, so the pointer must come back unchanged.
    HeldRequest held;
    facade::IUrlCategorizerAsyncRequest* taken = &held;
    EXPECT_EQ(categorizer->CreateRequest(u"http://a.example.com/", &callback, &taken), FailedPrecondition);
    EXPECT_EQ(taken, &held);
    // A request handed out all the same goes before the callback does.
    const auto overwritten =
        oxa::objptr_t<facade::IUrlCategorizerAsyncRequest>::Adopt(taken == &held ? nullptr : taken);

    // The arguments are checked before the analyzer is asked for and before the URL is normalized.
    EXPECT_THAT(m_categories.modes, IsEmpty());
    EXPECT_THAT(m_urlNormalization.calls, IsEmpty());
    EXPECT_EQ(callback.Count(), 0U);
}

// One way for a lookup to end: the test calls `end` with the request's notifier, as the service
// would, and expects the callback to hear exactly `heard`.
struct EndCase
{
    const char* name;
    std::function<oxa::result_t(wcc::IResponseNotifier&)> end;
    CallbackProbe::Heard heard;

    friend void PrintTo(const EndCase& tested, std::ostream* out)
    {
        *out << tested.name;
    }
};

class AsyncEnds : public ScriptedCloudTest, public ::testing::WithParamInterface<EndCase>
{};

TEST_P(AsyncEnds, ReachTheCallbackOnceAndNothingAfterThem)
{
    const auto& [name, end, heard] = GetParam();
    CallbackProbe callback;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    ASSERT_EQ(StartRequest(*AsyncCategorizer(SettingsOf(1, {3, 7})), "http://a.example.com/", &callback, request),
              oxa::result::Ok);
    // The scripted lookup holds a reference to the notifier until the fixture is destroyed, so the
    // notifier can still be called after its request has ended.
    wcc::IResponseNotifier& notifier = *m_categories.request.notifier;

    EXPECT_EQ(end(notifier), oxa::result::Ok) << name;
    // Category 7 passes the filter, so this late answer would be visible as a second end if it
    // were told. Late notifications are answered with Ok and dropped.
    EXPECT_EQ(notifier.OnResponseReceived({wcc::Status::Categorized, {7}, true}), oxa::result::Ok);
    EXPECT_EQ(notifier.OnRequestFailed(oxa::result::Unexpected), oxa::result::Ok);
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    request.Reset();

    EXPECT_THAT(callback.Ends(), ElementsAre(heard));
    // A lookup that has ended has nothing left to cancel, so neither Cancel nor the release passes
    // a cancel on to the service.
    EXPECT_EQ(m_categories.request.cancels, 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, AsyncEnds,
    ::testing::Values(EndCase{"Unknown",
                              [](wcc::IResponseNotifier& notifier) {
                                  // Uncategorized means that the cloud does not know the URL: the
                                  // request ends with a verdict that is absent, not with a
                                  // failure.
                                  return notifier.OnResponseReceived({wcc::Status::Uncategorized, {}, false});
                              },
                              VerdictHeard({})},
                      EndCase{"Categorized",
                              [](wcc::IResponseNotifier& notifier) {
                                  // With the filter {3, 7}, 9 is dropped, the repeated 7 is told
                                  // once and the rest is sorted: {9, 7, 3, 7} becomes {3, 7}.
                                  return notifier.OnResponseReceived({wcc::Status::Categorized, {9, 7, 3, 7}, true});
                              },
                              VerdictHeard(Present({{}, {FromCloud(3), FromCloud(7)}, {}}))},
                      EndCase{"Cancelled",
                              [](wcc::IResponseNotifier& notifier) { return notifier.OnRequestCancelled(); },
                              CancelHeard()},
                      EndCase{"Failed",
                              [](wcc::IResponseNotifier& notifier) {
                                  return notifier.OnRequestFailed(static_cast<oxa::result_t>(0x80000221));
                              },
                              FailureHeard(static_cast<oxa::result_t>(0x80000221))}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(AsyncScriptedTest, DropsAnAnswerThatComesAfterCancel)
{
    CallbackProbe callback;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    ASSERT_EQ(StartRequest(*AsyncCategorizer(), "http://a.example.com/", &callback, request), oxa::result::Ok);
    // The scripted Cancel succeeds without notifying anyone, so the end that the callback hears is
    // told by the request itself.
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_EQ(m_categories.request.notifier->OnResponseReceived({wcc::Status::Categorized, {7}, true}),
              oxa::result::Ok);
    EXPECT_THAT(callback.Ends(), ElementsAre(CancelHeard()));
    EXPECT_EQ(m_categories.request.cancels, 1U);
}

TEST_F(AsyncScriptedTest, KeepsLateNotificationsAwayFromAReleasedRequest)
{
    CallbackProbe callback;
    {
        // The inner scope releases the request while the service still keeps the notifier, which
        // therefore has to take calls after its owner has gone.
        oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
        ASSERT_EQ(StartRequest(*AsyncCategorizer(), "http://a.example.com/", &callback, request), oxa::result::Ok);
    }
    wcc::IResponseNotifier& notifier = *m_categories.request.notifier;
    EXPECT_EQ(notifier.OnResponseReceived({wcc::Status::Categorized, {7}, true}), oxa::result::Ok);
    EXPECT_EQ(notifier.OnRequestCancelled(), oxa::result::Ok);
    EXPECT_EQ(notifier.OnRequestFailed(oxa::result::Unexpected), oxa::result::Ok);
    EXPECT_THAT(callback.Ends(), ElementsAre(CancelHeard()));
}

// The answer comes on a thread of the cloud's while the owner lets go of the request.
TEST_F(AsyncScriptedTest, TellsOneEndWhenAnAnswerRacesTheRelease)
{
    constexpr std::size_t Rounds = 200;
    const auto categorizer = AsyncCategorizer();
    for (std::size_t round = 0; round < Rounds; ++round) {
        CallbackProbe callback;
        oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
        ASSERT_EQ(StartRequest(*categorizer, "http://a.example.com/", &callback, request), oxa::result::Ok);
        // The thread gets its own reference to the notifier, so the object stays alive whichever
        // side finishes first.
        std::thread cloud([notifier = m_categories.request.notifier] {
            static_cast<void>(notifier->OnResponseReceived({wcc::Status::Categorized, {7}, true}));
        });
        request.Reset();
        // Which end wins is left open; once both sides are done there must be exactly one. The
        // join also comes before the probe goes out of scope.
        cloud.join();
        EXPECT_EQ(callback.Count(), 1U);
    }
}

TEST_F(AsyncScriptedTest, CancelsALookupThatCameWithoutARequest)
{
    // The start succeeds but the request pointer stays null. Cancel then has no lookup to call,
    // yet must still tell the callback and drop the later answer.
    m_categories.startWithoutRequest = true;
    CallbackProbe callback;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    ASSERT_EQ(StartRequest(*AsyncCategorizer(), "http://a.example.com/", &callback, request), oxa::result::Ok);
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_EQ(m_categories.request.notifier->OnResponseReceived({wcc::Status::Categorized, {7}, true}),
              oxa::result::Ok);
    EXPECT_THAT(callback.Ends(), ElementsAre(CancelHeard()));
}

TEST_F(AsyncScriptedTest, LetsTheCloudsOwnReportOfTheCancelWin)
{
    // The service calls OnRequestCancelled from inside its Cancel and then returns a failure. The
    // request is thus entered again on the same thread, and the first end told, the cancel,
    // stands; the failure code is not told after it.
    m_categories.request.cancelTellsEnd = true;
    m_categories.request.cancelAnswer = oxa::result::Unexpected;
    CallbackProbe callback;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    ASSERT_EQ(StartRequest(*AsyncCategorizer(), "http://a.example.com/", &callback, request), oxa::result::Ok);
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_THAT(callback.Ends(), ElementsAre(CancelHeard()));
}

TEST_F(AsyncScriptedTest, TellsAFailedCancelAsTheFailure)
{
    const auto cancelFailure = static_cast<oxa::result_t>(0x8000006A);
    m_categories.request.cancelAnswer = cancelFailure;
    const auto categorizer = AsyncCategorizer();
    CallbackProbe cancelled;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    ASSERT_EQ(StartRequest(*categorizer, "http://a.example.com/", &cancelled, request), oxa::result::Ok);
    // The failure goes to the callback alone; the caller of Cancel gets Ok.
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_THAT(cancelled.Ends(), ElementsAre(FailureHeard(cancelFailure)));

    CallbackProbe released;
    // CreateRequest refuses a place that is already filled, so reusing the pointer depends on
    // Receive letting go of the first request. That one has ended, so its release adds no cancel.
    ASSERT_EQ(StartRequest(*categorizer, "http://b.example.com/", &released, request), oxa::result::Ok);
    // A release has no result to return, so the callback is the only one to learn that the cancel
    // failed.
    request.Reset();
    EXPECT_THAT(released.Ends(), ElementsAre(FailureHeard(cancelFailure)));
    EXPECT_EQ(m_categories.request.cancels, 2U);
}

TEST_F(AsyncScriptedTest, RefusesBatches)
{
    CallbackProbe callback;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    ASSERT_EQ(StartRequest(*AsyncCategorizer(), "http://a.example.com/", &callback, request), oxa::result::Ok);
    // A batch answer is refused and is not an end: the request stays pending until it is released
    // at the end of the test.
    EXPECT_EQ(m_categories.request.notifier->OnBatchResponseReceived({}), oxa::result::NotImplemented);
    EXPECT_THAT(callback.Ends(), IsEmpty());
}

// One step of starting a request that can fail: `fail` scripts the given code into that step of
// the fixture.
struct StartCase
{
    const char* name;
    std::function<void(ScriptedCloudTest&, oxa::result_t)> fail;

    friend void PrintTo(const StartCase& tested, std::ostream* out)
    {
        *out << tested.name;
    }
};

class AsyncStarts : public ScriptedCloudTest, public ::testing::WithParamInterface<StartCase>
{
public:
    static void FailCreation(ScriptedCloudTest& test, oxa::result_t code)
    {
        // The members are protected, so they can be reached here only through AsyncStarts and not
        // through its base. The cast holds because the tests of this suite pass themselves.
        static_cast<AsyncStarts&>(test).m_categories.createAnswer = code;
    }
    static void FailNormalization(ScriptedCloudTest& test, oxa::result_t code)
    {
        static_cast<AsyncStarts&>(test).m_urlNormalization.failure = code;
    }
    static void FailStart(ScriptedCloudTest& test, oxa::result_t code)
    {
        static_cast<AsyncStarts&>(test).m_categories.startAnswer = code;
    }
};

// A request that never started has no lookup to cancel and nobody to tell.
TEST_P(AsyncStarts, FailWithTheirCodeAndEndNothing)
{
    const auto failure = static_cast<oxa::result_t>(0x8000006C);
    const auto categorizer = AsyncCategorizer();
    // The categorizer exists before the failure is scripted. That the analyzer case still fails
    // shows that the analyzer is asked for by CreateRequest and not when the categorizer is made.
    GetParam().fail(*this, failure);
    CallbackProbe callback;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    // The code comes back unchanged as the result of CreateRequest, which is the only report: no
    // request is handed out and the callback stays silent.
    EXPECT_EQ(StartRequest(*categorizer, "http://a.example.com/", &callback, request), failure);
    EXPECT_FALSE(request);
    EXPECT_EQ(callback.Count(), 0U);
    EXPECT_EQ(m_categories.request.cancels, 0U);
}

INSTANTIATE_TEST_SUITE_P(Steps, AsyncStarts,
                         ::testing::Values(StartCase{"Analyzer", AsyncStarts::FailCreation},
                                           StartCase{"Normalization", AsyncStarts::FailNormalization},
                                           StartCase{"Lookup", AsyncStarts::FailStart}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(AsyncScriptedTest, FailsToStartWithoutTheFactory)
{
    // A second locator, with the normalization service but no analyzer factory. The categorizer
    // can still be made over it; the missing factory shows only when a request is created.
    host::CoreServices noFactory;
    noFactory.locator.Publish<app_core::IUrlNormalizationService>(&m_urlNormalization);
    CallbackProbe callback;
    oxa::objptr_t<facade::IUrlCategorizerAsyncRequest> request;
    EXPECT_EQ(StartRequest(*facade::CreateUrlCategorizerAsyncFacade(&noFactory.locator, SettingsOf(0, {})),
                           "http://a.example.com/", &callback, request),
              oxa::result::NotFound);
    EXPECT_EQ(callback.Count(), 0U);
}

} // namespace
} // namespace wz::test
