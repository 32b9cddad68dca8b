// The asynchronous request, made by the asynchronous analyzer over fake strategies: how the cache's
// and the cloud's answers are merged, which one end the notifier hears whatever the strategies do
// (also when the notifier or a dying control calls back into the request), and what the analyzer
// cancels when it goes.
#include "request_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace wz::tests;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The code the fake strategies fail with; the notifier must hear exactly this one.
constexpr oxa::result_t LookupFailure = static_cast<oxa::result_t>(0x8000004CU);
// How a broken expectation inside the request reaches the notifier, for example a second answer
// from the cache.
constexpr oxa::result_t FailedCheck = oxa::result::UnknownException;
// The end when a strategy gives up its lookup unasked. It is a failure for the notifier, unlike
// the Cancelled end that follows the caller's own Cancel.
constexpr oxa::result_t StrategyCancelled = oxa::result::UnspecifiedError;

constexpr const char16_t* A = u"http://a.example.com/";
constexpr const char16_t* B = u"http://b.example.com/";
constexpr const char16_t* C = u"http://c.example.com/";
constexpr const char16_t* Page = u"http://page.example.org/";

// A table's cases print as their names.
template <class Case>
    requires std::same_as<decltype(Case::name), const char*>
void PrintTo(const Case& test, std::ostream* out)
{
    *out << test.name;
}

// Each URL has answers of its own, so that an answer in another URL's place shows.
std::uint32_t NumberOf(const std::u16string& url)
{
    // The position in the list plus one: A gives 1, B gives 2, C gives 3. A URL outside the list
    // would give 4, as find then returns the end.
    const std::array<std::u16string, 3> urls{A, B, C};
    return static_cast<std::uint32_t>(std::find(urls.begin(), urls.end(), url) - urls.begin()) + 1;
}
UrlInfo CachedAnswer(const std::u16string& url)
{
    // For B this is Known(2, {2}), while the cloud's answer for B is Known(3, {12}). Both the
    // first value and the number differ, so a mix-up of source or of URL makes the comparison
    // fail.
    return Known(2, {NumberOf(url)});
}
UrlInfo CloudAnswer(const std::u16string& url)
{
    return Known(3, {NumberOf(url) + 10});
}

// The cloud knows all three URLs from the start and the cache knows none, so a test calls Cache
// only for what should be found there. Unless a test sets another reply, both strategies answer
// during the call, and the request has already ended when StartBatch returns.
class AsyncRequest : public ::testing::Test
{
protected:
    AsyncRequest()
    {
        for (const auto& url : {A, B, C}) {
            m_host.cloud->lookups.Know(url, CloudAnswer(url));
        }
    }

    void Cache(const std::vector<std::u16string>& urls)
    {
        for (const auto& url : urls) {
            m_host.cache->lookups.Know(url, CachedAnswer(url));
        }
    }

    oxa::objptr_t<IAsyncRequest> StartBatch(const std::vector<std::u16string>& urls, RecordingNotifier& to)
    {
        return m_analyzer->AnalyzeBatchAsync(Batch(urls, Page), &to);
    }

    // Declared first, so that it checks after everything else went.
    ObjectsBack m_objects;
    // The notifiers stand before the host and the analyzer, so they are destroyed after them. A
    // request still pending when a test finishes is cancelled by the analyzer's release and can
    // still tell its notifier.
    RecordingNotifier m_notifier;
    RecordingNotifier m_second;
    RequestHost m_host;
    // Must stay below the host, which makes it: members are initialized in order of declaration,
    // and this one is released first.
    oxa::objptr_t<wz::url_reputation::internal::ICloudAnalyzerAsync> m_analyzer = m_host.AsyncAnalyzer();
};

// Which URLs the cache knows and which ones the cloud must then be asked for, in request order.
struct MergeCase
{
    const char* name;
    std::vector<std::u16string> cached;
    // Empty: the cloud is not asked.
    std::vector<std::u16string> askedOfCloud;
};

class AsyncRequestMerge : public AsyncRequest, public ::testing::WithParamInterface<MergeCase>
{};

TEST_P(AsyncRequestMerge, AsksTheCloudForWhatTheCacheDidNotKnowAndAnswersInRequestOrder)
{
    const auto& [name, cached, askedOfCloud] = GetParam();
    Cache(cached);

    const auto request = StartBatch({A, B, C}, m_notifier);

    std::vector<UrlInfo> expected;
    for (const auto& url : {A, B, C}) {
        // The expected list is built in request order, whatever the source. With A and C cached it
        // is Known(2, {1}), Known(3, {12}), Known(2, {3}).
        expected.push_back(std::find(cached.begin(), cached.end(), url) != cached.end() ? CachedAnswer(url)
                                                                                        : CloudAnswer(url));
    }
    EXPECT_THAT(m_notifier.Ends(), ElementsAre(Answered(expected)));
    // One element here means one lookup: the cache gets the whole batch at once, not URL by URL.
    EXPECT_THAT(m_host.cache->lookups.AskedUrls(), ElementsAre(std::vector<std::u16string>{A, B, C}));
    std::vector<std::pair<std::u16string, UrlInfo>> stored;
    if (askedOfCloud.empty()) {
        EXPECT_THAT(m_host.cloud->lookups.AskedUrls(), IsEmpty());
    } else {
        // The cloud is likewise asked once, with only the missing URLs and still in their order.
        // The parent URL of the batch must reach it too.
        EXPECT_THAT(m_host.cloud->lookups.AskedUrls(), ElementsAre(askedOfCloud));
        EXPECT_EQ(std::u16string(m_host.cloud->lookups.RequestOf(0).parentUrl.view()), Page);
        for (const auto& url : askedOfCloud) {
            stored.emplace_back(url, CloudAnswer(url));
        }
    }
    // When everything was cached the list is empty, so this also shows that the cache's own
    // answers are not stored again.
    EXPECT_EQ(m_host.cache->Stored(), stored) << "each cloud answer is offered to the cache";
    EXPECT_FALSE(m_host.registry->IsRegistered(request.Get()));
}

INSTANTIATE_TEST_SUITE_P(Cases, AsyncRequestMerge,
                         ::testing::Values(MergeCase{"AllCached", {A, B, C}, {}},
                                           MergeCase{"NoneCached", {}, {A, B, C}},
                                           MergeCase{"SecondMissing", {A, C}, {B}},
                                           MergeCase{"FirstAndLastMissing", {B}, {A, C}}),
                         [](const ::testing::TestParamInfo<MergeCase>& test) { return std::string(test.param.name); });

// One URL is answered by the cache and the other by the cloud, and both ends are AnsweredOne and
// not a batch of one. The references are back at zero afterwards, so an ended request no longer
// holds its notifier.
TEST_F(AsyncRequest, ASingleUrlHearsOnResponseReceivedWithItsAnswer)
{
    Cache({A});

    m_analyzer->AnalyzeAsync(oxa::string16_t(A), &m_notifier);
    m_analyzer->AnalyzeAsync(oxa::string16_t(B), &m_second);

    EXPECT_THAT(m_notifier.Ends(), ElementsAre(AnsweredOne(CachedAnswer(A))));
    EXPECT_THAT(m_second.Ends(), ElementsAre(AnsweredOne(CloudAnswer(B))));
    EXPECT_EQ(m_notifier.References(), 0U);
}

// One stage at which a request can be waiting, with the steps that hold it there, count the
// cancels of that lookup and answer it late.
struct PendingLookupCase
{
    const char* name;
    // Keeps that lookup pending, its control stored in the request.
    std::function<void(RequestHost&)> hold;
    std::function<int(RequestHost&)> cancels;
    std::function<void(RequestHost&)> answer;
    // Cloud lookups made by the end of the test. It is 0 when the cache was pending, since the
    // cache's late answer must not send a cancelled request on to the cloud.
    std::size_t cloudLookups;
};

class AsyncRequestCancel : public AsyncRequest, public ::testing::WithParamInterface<PendingLookupCase>
{};

TEST_P(AsyncRequestCancel, StopsThePendingLookupAndIgnoresItsLaterAnswer)
{
    const auto& [name, hold, cancels, answer, cloudLookups] = GetParam();
    // The reply has to be chosen before the batch starts, because the strategy is asked within
    // that call.
    hold(m_host);
    const auto request = StartBatch({A}, m_notifier);
    EXPECT_TRUE(m_host.registry->IsRegistered(request.Get()));

    // The notifier hears of the cancellation before Cancel returns, and the pending control is
    // told to stop exactly once.
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_THAT(m_notifier.Ends(), ElementsAre(Cancelled()));
    EXPECT_EQ(cancels(m_host), 1);
    EXPECT_FALSE(m_host.registry->IsRegistered(request.Get()));

    // The fake answers even though it was told to stop, as a strategy may when its answer is
    // already on the way. Nothing may come of it: no second end, nothing stored and no error
    // trace.
    answer(m_host);
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_THAT(m_notifier.Ends(), ElementsAre(Cancelled()));
    EXPECT_EQ(cancels(m_host), 1) << "a final request cancels nothing";
    EXPECT_EQ(m_host.cloud->lookups.AskedUrls().size(), cloudLookups);
    EXPECT_THAT(m_host.cache->Stored(), IsEmpty());
    EXPECT_THAT(m_host.TracesAt(oxa::trace_level::Error), IsEmpty()) << "a late answer is no fault";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AsyncRequestCancel,
    ::testing::Values(PendingLookupCase{"CacheAsked",
                                        [](RequestHost& host) { host.cache->lookups.ReplyWith(Reply::Later); },
                                        [](RequestHost& host) { return host.cache->lookups.CancelsOf(0); },
                                        [](RequestHost& host) { host.cache->lookups.AnswerOldest(); }, 0},
                      PendingLookupCase{"CloudAsked",
                                        [](RequestHost& host) { host.cloud->lookups.ReplyWith(Reply::Later); },
                                        [](RequestHost& host) { return host.cloud->lookups.CancelsOf(0); },
                                        [](RequestHost& host) { host.cloud->lookups.AnswerOldest(); }, 1}),
    [](const ::testing::TestParamInfo<PendingLookupCase>& test) { return std::string(test.param.name); });

// The control of a pending lookup calls Cancel on its request while it is itself being destroyed.
// The request must end as cancelled without calling that control and without taking a new
// reference to it, which would destroy it a second time.
TEST_F(AsyncRequest, ACloudControlThatCancelsTheRequestAsItGoesIsNeitherCalledNorRevived)
{
    m_host.cloud->lookups.ReplyWith(Reply::Later);
    for (const bool inFinalRelease : {true, false}) {
        const char* const where = inFinalRelease ? "from FinalRelease" : "from the destructor";
        RecordingNotifier notifier;
        oxa::objptr_t<IAsyncRequest> request;
        // The callback captures the request by reference and runs only when the lookup is dropped.
        // By then the variable has been filled.
        m_host.cloud->lookups.WhenDropped(
            {inFinalRelease, [&] { EXPECT_EQ(request->Cancel(), oxa::result::Ok) << where; }});
        // Counted before the request exists, so that the comparison at the end covers both the
        // request and its control.
        const auto objects = oxa::detail::ModuleObjectCount();
        request = StartBatch({A}, notifier);
        // The lookups of both passes are counted together: this index is 0 in the first pass and 1
        // in the second.
        const auto lookup = m_host.cloud->lookups.AskedUrls().size() - 1;

        m_host.cloud->lookups.DropOldest();

        // A lookup that is merely dropped ends in Failed(StrategyCancelled). Here the Cancel from
        // the dying control comes first and decides the end, and the drop adds no second one.
        EXPECT_THAT(notifier.Ends(), ElementsAre(Cancelled())) << where;
        EXPECT_EQ(m_host.cloud->lookups.CancelsOf(lookup), 0) << "Cancel reached the dying control " << where;
        request.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), objects) << "the request and the control go once " << where;
    }
}

TEST_F(AsyncRequest, CancelWhileTheCacheIsAskedStopsTheControlItGetsBack)
{
    // The strategy's control comes back only after the request was cancelled.
    m_host.cache->lookups.ReplyWith(Reply::Later);
    // StartBatch has not returned yet, so the registry is the only way to the request. This also
    // relies on the request being registered before the cache is asked.
    m_host.cache->lookups.DuringRequest([&] { EXPECT_EQ(m_host.registry->TakeFirst()->Cancel(), oxa::result::Ok); });

    const auto request = StartBatch({A}, m_notifier);

    EXPECT_THAT(m_notifier.Ends(), ElementsAre(Cancelled()));
    // Cancel had no control to stop when it ran. The request therefore has to notice, when the
    // control arrives, that it has already ended, and stop it then; otherwise the lookup would run
    // on for nobody.
    EXPECT_EQ(m_host.cache->lookups.CancelsOf(0), 1);
    m_host.cache->lookups.AnswerOldest();
    EXPECT_THAT(m_host.cloud->lookups.AskedUrls(), IsEmpty());
    EXPECT_THAT(m_notifier.Ends(), ElementsAre(Cancelled()));
}

TEST_F(AsyncRequest, CancelAfterTheEndIsNoFailureAndTellsNobody)
{
    // The cache knows nothing here, so both requests go on to the cloud: the first fails there,
    // the second is answered.
    m_host.cloud->lookups.ReplyWith(Reply::Failure, LookupFailure);
    const auto failed = StartBatch({A}, m_notifier);
    m_host.cloud->lookups.ReplyWith(Reply::AtOnce);
    const auto answered = StartBatch({A}, m_second);

    // The failed request is listed twice so that a repeated Cancel is covered too. The loop goes
    // over pointers and takes no further references.
    for (const auto* request : {&failed, &answered, &failed}) {
        EXPECT_EQ((*request)->Cancel(), oxa::result::Ok);
    }

    EXPECT_THAT(m_notifier.Ends(), ElementsAre(Failed(LookupFailure)));
    EXPECT_THAT(m_second.Ends(), ElementsAre(Answered({CloudAnswer(A)})));
}

// How each strategy replies, what happens afterwards, and the one end that must come of it.
struct StrategyEndCase
{
    const char* name;
    Reply cache;
    Reply cloud;
    // Run once the request is made: how a pending lookup ends.
    std::function<void(RequestHost&)> then;
    End expected;
};

class AsyncRequestStrategyEnd : public AsyncRequest, public ::testing::WithParamInterface<StrategyEndCase>
{};

TEST_P(AsyncRequestStrategyEnd, EndsTheRequestWithOneFailure)
{
    const auto& [name, cacheReply, cloudReply, then, expected] = GetParam();
    m_host.cache->lookups.ReplyWith(cacheReply, LookupFailure);
    m_host.cloud->lookups.ReplyWith(cloudReply, LookupFailure);

    const auto request = StartBatch({A, B}, m_notifier);
    ASSERT_TRUE(request) << "a failed lookup still hands out its request";
    // Empty for the rows whose lookup ends while the batch is being started; calling an empty
    // std::function would throw.
    if (then) {
        then(m_host);
    }

    // The same end is compared again after Cancel, which must report Ok and add nothing.
    EXPECT_THAT(m_notifier.Ends(), ElementsAre(expected));
    EXPECT_FALSE(m_host.registry->IsRegistered(request.Get()));
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_THAT(m_notifier.Ends(), ElementsAre(expected));
}

// A strategy that throws or reports a failure passes its own code on. A short answer from the
// cloud fails the request's check instead, and a dropped lookup ends as StrategyCancelled. In the
// cloud rows the cache answers at once without knowing the URLs, which is what leads the request
// to the cloud.
INSTANTIATE_TEST_SUITE_P(
    Cases, AsyncRequestStrategyEnd,
    ::testing::Values(StrategyEndCase{"CacheThrows", Reply::Throw, Reply::AtOnce, nullptr, Failed(LookupFailure)},
                      StrategyEndCase{"CacheFailsLater", Reply::Later, Reply::AtOnce,
                                      [](RequestHost& host) { host.cache->lookups.FailOldest(LookupFailure); },
                                      Failed(LookupFailure)},
                      StrategyEndCase{"CacheDropsItsLookup", Reply::Later, Reply::AtOnce,
                                      [](RequestHost& host) { host.cache->lookups.DropOldest(); },
                                      Failed(StrategyCancelled)},
                      StrategyEndCase{"CloudThrows", Reply::AtOnce, Reply::Throw, nullptr, Failed(LookupFailure)},
                      StrategyEndCase{"CloudFails", Reply::AtOnce, Reply::Failure, nullptr, Failed(LookupFailure)},
                      StrategyEndCase{"CloudAnswersShort", Reply::AtOnce, Reply::Short, nullptr, Failed(FailedCheck)},
                      StrategyEndCase{"CloudDropsItsLookup", Reply::AtOnce, Reply::Later,
                                      [](RequestHost& host) { host.cloud->lookups.DropOldest(); },
                                      Failed(StrategyCancelled)}),
    [](const ::testing::TestParamInfo<StrategyEndCase>& test) { return std::string(test.param.name); });

TEST_F(AsyncRequest, AfterDetachTheRequestEndsAndTellsNobody)
{
    m_host.cloud->lookups.ReplyWith(Reply::Later);
    const auto request = StartBatch({A}, m_notifier);

    // Detach gives up the notifier at once but does not stop the lookup. The answer still ends the
    // request, takes it out of the registry and is offered to the cache.
    EXPECT_EQ(request->Detach(), oxa::result::Ok);
    EXPECT_EQ(m_notifier.References(), 0U) << "the request let go of its notifier";
    m_host.cloud->lookups.AnswerOldest();

    EXPECT_THAT(m_notifier.Ends(), IsEmpty());
    EXPECT_FALSE(m_host.registry->IsRegistered(request.Get()));
    EXPECT_EQ(m_host.cache->Stored().size(), 1U) << "the lookup went on";
}

// A way for the request to end, while the notifier calls back into the same request during that
// end.
struct EndCase
{
    const char* name;
    std::function<void(RequestHost&, IAsyncRequest&)> end;
    End expected;
    // 0 when the cloud ended the lookup itself, and 1 for Cancel. It stays at 1 although the
    // notifier cancels again from inside.
    int cloudCancels;
};

class AsyncRequestNotifierCalls : public AsyncRequest, public ::testing::WithParamInterface<EndCase>
{};

TEST_P(AsyncRequestNotifierCalls, MayCancelAndDetachItsOwnRequest)
{
    const auto& [name, end, expected, cloudCancels] = GetParam();
    m_host.cloud->lookups.ReplyWith(Reply::Later);
    // Declared ahead of the callback, which captures it by reference. The cloud has to answer
    // later for the same reason: an answer during StartBatch would run the callback while this is
    // still null.
    oxa::objptr_t<IAsyncRequest> request;
    std::vector<oxa::result_t> results;
    m_notifier.WhenTold([&] {
        results.push_back(request->Cancel());
        results.push_back(request->Detach());
    });
    request = StartBatch({A}, m_notifier);

    // The notifier runs under the request's lock and takes it again: a lock that is not recursive
    // would keep the end waiting for good.
    WithinAMinute([&] { end(m_host, *request); });

    EXPECT_THAT(m_notifier.Ends(), ElementsAre(expected));
    // Exactly two results also prove that the notifier was told once; a second end would have
    // added two more.
    EXPECT_THAT(results, ElementsAre(oxa::result::Ok, oxa::result::Ok));
    EXPECT_EQ(m_host.cloud->lookups.CancelsOf(0), cloudCancels);
    EXPECT_FALSE(m_host.registry->IsRegistered(request.Get()));
    EXPECT_EQ(m_notifier.References(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AsyncRequestNotifierCalls,
    ::testing::Values(EndCase{"Answer", [](RequestHost& host, IAsyncRequest&) { host.cloud->lookups.AnswerOldest(); },
                              Answered({CloudAnswer(A)}), 0},
                      EndCase{"Failure",
                              [](RequestHost& host, IAsyncRequest&) { host.cloud->lookups.FailOldest(LookupFailure); },
                              Failed(LookupFailure), 0},
                      EndCase{"Cancel",
                              [](RequestHost& host, IAsyncRequest& request) {
                                  // Cancel reaches the notifier, which calls Cancel and Detach
                                  // again, all before this call returns. The drop after it is the
                                  // strategy's own end for the lookup and must not turn into a
                                  // second one.
                                  EXPECT_EQ(request.Cancel(), oxa::result::Ok);
                                  // As the cloud does with a lookup it was told to stop.
                                  host.cloud->lookups.DropOldest();
                              },
                              Cancelled(), 1}),
    [](const ::testing::TestParamInfo<EndCase>& test) { return std::string(test.param.name); });

TEST_F(AsyncRequest, ANotifierThatThrowsIsTracedAndTheRequestStillEnds)
{
    m_host.cloud->lookups.ReplyWith(Reply::Later);
    m_notifier.ThrowWhenTold();
    const auto request = StartBatch({A}, m_notifier);

    m_host.cloud->lookups.AnswerOldest();

    // The fake records the end before the exception matters, so the answer counts as delivered.
    // The exception must neither stop the request from leaving the registry nor lead to another
    // attempt at telling.
    EXPECT_THAT(m_notifier.Ends(), ElementsAre(Answered({CloudAnswer(A)})));
    EXPECT_FALSE(m_host.registry->IsRegistered(request.Get()));
    EXPECT_THAT(m_host.TracesAt(oxa::trace_level::Error), ElementsAre("the notifier failed"));
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_EQ(m_notifier.Ends().size(), 1U);
}

TEST_F(AsyncRequest, ASecondCacheAnswerFailsTheRequestButLeavesTheCloudLookupRunning)
{
    // The fake keeps its handlers after answering, so a test can send an event that a well-behaved
    // strategy would not.
    m_host.cache->lookups.KeepHandlers();
    m_host.cloud->lookups.ReplyWith(Reply::Later);
    const auto request = StartBatch({A}, m_notifier);

    // The first answer came during StartBatch and sent the request on to the cloud. This second
    // one finds it waiting for the cloud, which counts as a failed check and ends the request.
    m_host.cache->lookups.TakeHandlerOf(0)->HandleCacheResponse(UrlInfos{UrlInfo{}});

    EXPECT_THAT(m_notifier.Ends(), ElementsAre(Failed(FailedCheck)));
    // Unlike Cancel, this failure does not stop the cloud lookup. Its later answer arrives at an
    // ended request and changes nothing.
    EXPECT_EQ(m_host.cloud->lookups.CancelsOf(0), 0);
    EXPECT_EQ(m_host.cloud->lookups.Pending(), 1U);
    m_host.cloud->lookups.AnswerOldest();
    EXPECT_THAT(m_notifier.Ends(), ElementsAre(Failed(FailedCheck)));
}

TEST_F(AsyncRequest, EventsAfterTheEndAreTracedAndChangeNothing)
{
    m_host.cache->lookups.KeepHandlers();
    m_host.cloud->lookups.KeepHandlers();
    const auto request = StartBatch({A}, m_notifier);
    // Asserted, because every event below is meant for a request that has already ended.
    ASSERT_THAT(m_notifier.Ends(), ElementsAre(Answered({CloudAnswer(A)})));
    const auto cache = m_host.cache->lookups.TakeHandlerOf(0);
    const auto cloud = m_host.cloud->lookups.TakeHandlerOf(0);
    const std::vector<std::function<void()>> events{
        [&] { cloud->HandleCloudResponse(UrlInfos{CloudAnswer(A)}); },
        [&] { cache->HandleCacheResponse(UrlInfos{UrlInfo{}}); },
        [&] { cache->HandleCacheFailure(LookupFailure); },
        [&] { cloud->HandleCloudFailure(LookupFailure); },
        [&] { cloud->HandleCloudCancellation(); },
    };
    for (std::size_t index = 0; index < events.size(); ++index) {
        const auto tracedBefore = m_host.TracesAt(oxa::trace_level::Error).size();
        events[index]();
        // Each event must add at least one error trace. That differs from a late answer after
        // Cancel, which is expected and leaves no error.
        EXPECT_GT(m_host.TracesAt(oxa::trace_level::Error).size(), tracedBefore) << "event " << index;
    }

    EXPECT_THAT(m_notifier.Ends(), ElementsAre(Answered({CloudAnswer(A)})));
    // Still the one answer from the regular run: the repeated cloud answer is not offered to the
    // cache again.
    EXPECT_EQ(m_host.cache->Stored().size(), 1U);
}

TEST_F(AsyncRequest, ReleasingTheAnalyzerCancelsEveryPendingRequest)
{
    m_host.cloud->lookups.ReplyWith(Reply::Later);
    const auto first = StartBatch({A}, m_notifier);
    const auto other = StartBatch({B}, m_second);

    // Only the analyzer goes here; the test still holds both requests. They are cancelled all the
    // same, each notifier is told, and the registry is left empty.
    m_analyzer.Reset();

    EXPECT_THAT(m_notifier.Ends(), ElementsAre(Cancelled()));
    EXPECT_THAT(m_second.Ends(), ElementsAre(Cancelled()));
    EXPECT_EQ(m_host.cloud->lookups.CancelsOf(0), 1);
    EXPECT_EQ(m_host.cloud->lookups.CancelsOf(1), 1);
    EXPECT_FALSE(m_host.registry->TakeFirst());
    // Both lookups are still pending in the fake. Their answers come after the analyzer has gone
    // and must reach neither notifier, so the total stays at two ends.
    m_host.cloud->lookups.AnswerOldest();
    m_host.cloud->lookups.AnswerOldest();
    EXPECT_EQ(m_notifier.Ends().size() + m_second.Ends().size(), 2U);
}

TEST_F(AsyncRequest, TheAnalyzerTracesItsLifeAndTheCancelOfWhatIsLeft)
{
    // Taken before the release, since the holder is null afterwards. It is used only as text and
    // never dereferenced.
    const auto* const address = m_analyzer.Get();

    m_analyzer.Reset();

    const auto text = AddressText(address);
    // The order is part of the check: the cancel of what is left is traced after the destructor's
    // own line, and also when no request is pending.
    EXPECT_THAT(m_host.TracesAt(oxa::trace_level::Info),
                ElementsAre("CloudAnalyzerAsyncImpl " + text, "~CloudAnalyzerAsyncImpl " + text,
                            "CloudAnalyzerAsyncImpl::CancelAllRequests " + text));
}

TEST_F(AsyncRequest, TheRequestTracesItsLifeAndAnswersOnlyItsOwnInterface)
{
    m_host.cloud->lookups.ReplyWith(Reply::Later);
    auto request = StartBatch({A}, m_notifier);
    const auto text = AddressText(request.Get());

    // ID 0 and the request's own interface lead to the same pointer; any other ID is refused.
    for (const oxa::iid_t iid : {oxa::iid_t{0}, IAsyncRequest::Iid}) {
        oxa::objptr_t<IAsyncRequest> queried;
        EXPECT_EQ(request->QueryInterface(iid, queried.ReceiveObject()), oxa::result::Ok);
        EXPECT_EQ(queried, request);
    }
    void* other = nullptr;
    EXPECT_EQ(request->QueryInterface(0x12345678, &other), oxa::result::NoInterface);
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    // The test gives up its reference and the pending lookup is answered before the traces are
    // read, because the last one expected is the destructor's.
    request.Reset();
    m_host.cloud->lookups.AnswerOldest();

    // The analyzer's line is matched by its beginning only, as its address is not of interest
    // here.
    EXPECT_THAT(m_host.TracesAt(oxa::trace_level::Info),
                ElementsAre(::testing::StartsWith("CloudAnalyzerAsyncImpl "),
                            "AsyncRequestImpl::AsyncRequestImpl " + text, "AsyncRequestImpl::Cancel " + text,
                            "AsyncRequestImpl::~AsyncRequestImpl " + text));
}

TEST_F(AsyncRequest, BadArgumentsFailBeforeAnyRequestIsMade)
{
    RecordingNotifier* const noNotifier = nullptr;
    const std::vector<std::pair<const char*, std::function<void()>>> calls{
        {"empty URL", [&] { m_analyzer->AnalyzeAsync(oxa::string16_t(), &m_notifier); }},
        {"no notifier", [&] { m_analyzer->AnalyzeAsync(oxa::string16_t(A), noNotifier); }},
        {"empty batch", [&] { m_analyzer->AnalyzeBatchAsync(Batch({}), &m_notifier); }},
        {"no batch notifier", [&] { m_analyzer->AnalyzeBatchAsync(Batch({A}), noNotifier); }},
    };
    const auto objectsBefore = oxa::detail::ModuleObjectCount();

    for (const auto& [name, call] : calls) {
        // Bad arguments are thrown straight at the caller and do not reach the notifier as an end.
        EXPECT_THROW(call(), oxa::CheckFailedException) << name;
    }

    // The same count as before means that the failed calls left no half-made request behind. The
    // cache was not asked either, and the notifier is not referenced.
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore);
    EXPECT_THAT(m_host.cache->lookups.AskedUrls(), IsEmpty());
    EXPECT_EQ(m_notifier.References(), 0U);
}

} // namespace
