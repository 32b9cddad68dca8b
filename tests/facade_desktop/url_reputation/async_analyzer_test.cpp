// The asynchronous analyzers: each request's one end as the caller's notifier hears it, when and on
// which thread, and what the statistics client is asked along the way.
#include "url_reputation_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using namespace wz::tests;
using wz::url_reputation::AnalyzerMode;
using wz::url_reputation::BatchRequest;
using wz::url_reputation::IAsyncRequest;
using Verdict = wz::url_reputation::reputation::Verdict;
using Threat = wz::url_reputation::reputation::ThreatType;
using ReputationResponse = wz::url_reputation::reputation::Response;
using Notifier = RecordingNotifier<ReputationService>;

// The cache and the post fail with different codes, so a test can tell which step's failure
// reached the notifier.
constexpr auto CacheFailure = static_cast<oxa::result_t>(0x80010102U);
constexpr auto PostFailure = static_cast<oxa::result_t>(0x8000006CU);
// result_t is signed, so codes with the top bit set are negative and count as failures. 0x80000001
// is 2147483649 unsigned, and minus 4294967296 that is -2147483647, the number in the expected
// traces below.
constexpr auto NotifierFailure = static_cast<oxa::result_t>(0x80000001U);
// A positive answer: a success with something to say.
constexpr oxa::result_t NotifierRemark = 1;
constexpr const char16_t* Url = u"http://malware.example.com/";
constexpr const char* CloudUrl = "http://malware.example.com/";

// This is the answer expected for MalwareEntry below. The two must be changed together: the colour
// Bad gives the verdict, and the first flag gives the threat.
ReputationResponse Malware()
{
    return {Verdict::Bad, {Threat::Malware}, true};
}
UrlEntry MalwareEntry()
{
    return UrlEntry{webnetstat::rating_color::Bad, true, false};
}

class AsyncAnalyzer : public UrlReputationTest
{
protected:
    // The destructor body runs after the locals of the test are gone but before m_notifier is
    // destroyed. A reference still counted here would belong to something that outlived the test
    // body and could call a dead notifier.
    ~AsyncAnalyzer() override
    {
        // The request and the adapter hold the notifier only until its end.
        EXPECT_EQ(m_notifier.References(), 0);
    }

    // The request is handed out even if it has already ended inside the call, as with a cache
    // answer. m_notifier is passed as a plain pointer to a fixture member, so its reference count
    // reports use but does not control its lifetime.
    oxa::objptr_t<IAsyncRequest> Start(wz::url_reputation::reputation::ICloudAnalyzerAsync& analyzer,
                                       const char16_t* url = Url)
    {
        oxa::objptr_t<IAsyncRequest> request;
        EXPECT_EQ(analyzer.AnalyzeAsync(url, &m_notifier, request.Receive()), oxa::result::Ok);
        EXPECT_TRUE(request);
        return request;
    }

    // Outlives every request of a test.
    Notifier m_notifier;
};

TEST_F(AsyncAnalyzer, TheCacheAnswersBeforeTheCallReturns)
{
    m_host.cache.Add(CloudUrl, MalwareEntry());
    auto analyzer = m_host.AsyncAnalyzer<ReputationService>(AnalyzerMode::CacheOnly);

    // The end is heard inside AnalyzeAsync, on the caller's own thread. A notifier must therefore
    // not count on the caller already having the request in hand.
    auto request = Start(*analyzer);
    const auto ends = m_notifier.Ends();
    ASSERT_THAT(ends, SizeIs(1));
    EXPECT_EQ(ends[0].end, End::Response);
    EXPECT_THAT(ends[0].responses, ElementsAre(Malware()));
    EXPECT_EQ(ends[0].thread, std::this_thread::get_id());

    // An ended request has nothing to cancel.
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_THAT(m_notifier.Ends(), SizeIs(1));
}

TEST_F(AsyncAnalyzer, ABatchIsAnsweredInRequestOrder)
{
    // Each URL takes another way: the first is known only to the cloud, the second only to the
    // cache, the third to neither. The cache hit must still come second in the answer, not ahead
    // of the cloud's results.
    m_host.cache.Add("http://second.example.com/", MalwareEntry());
    m_host.cloud.Add("http://first.example.com/", UrlEntry{webnetstat::rating_color::Good});
    auto analyzer = m_host.AsyncAnalyzer<ReputationService>(AnalyzerMode::CacheAndCloud);
    BatchRequest batch;
    batch.urls = {u"http://first.example.com/", u"http://second.example.com/", u"http://third.example.com/"};

    oxa::objptr_t<IAsyncRequest> request;
    ASSERT_EQ(analyzer->AnalyzeBatchAsync(batch, &m_notifier, request.Receive()), oxa::result::Ok);

    const auto ends = m_notifier.Ends();
    // The whole batch has one end, not one for each URL. The third URL does not fail it: the
    // cloud's lack of data becomes a valid Unknown.
    ASSERT_THAT(ends, SizeIs(1));
    EXPECT_EQ(ends[0].end, End::BatchResponse);
    EXPECT_THAT(ends[0].responses, ElementsAre(ReputationResponse{Verdict::Good, {}, true}, Malware(),
                                               ReputationResponse{Verdict::Unknown, {}, true}));
}

TEST_F(AsyncAnalyzer, TheCloudAnswersLater)
{
    m_host.cloud.Add(CloudUrl, MalwareEntry());
    // Holding the cloud keeps the lookup pending until the test answers it; without this the check
    // that no end has come yet could not hold.
    m_host.cloud.Hold(true);
    auto analyzer = m_host.AsyncAnalyzer<ReputationService>(AnalyzerMode::CacheAndCloud);

    auto request = Start(*analyzer);
    EXPECT_THAT(m_notifier.Ends(), IsEmpty());

    // Joining the thread makes sure that the end is recorded before it is read. The notifier is
    // called on the thread that delivers the cloud's answer, so its id must differ from this
    // one's.
    std::thread([&] { m_host.cloud.AnswerOldest(); }).join();
    const auto ends = m_notifier.Ends();
    ASSERT_THAT(ends, SizeIs(1));
    EXPECT_THAT(ends[0].responses, ElementsAre(Malware()));
    EXPECT_NE(ends[0].thread, std::this_thread::get_id());

    // The answer has come: nothing is left to cancel at the client.
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_EQ(m_host.cloud.Cancels(), 0U);
    EXPECT_THAT(m_notifier.Ends(), SizeIs(1));
}

TEST_F(AsyncAnalyzer, CancelStopsTheCloudLookupOnce)
{
    m_host.cloud.Hold(true);
    auto analyzer = m_host.AsyncAnalyzer<ReputationService>(AnalyzerMode::CloudOnly);
    auto request = Start(*analyzer);

    // The notifier hears Cancelled by the time Cancel returns. The second call also returns Ok,
    // but adds neither another end nor another cancellation at the client.
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);

    const auto ends = m_notifier.Ends();
    ASSERT_THAT(ends, SizeIs(1));
    EXPECT_EQ(ends[0].end, End::Cancelled);
    EXPECT_EQ(m_host.cloud.Cancels(), 1U);
    EXPECT_EQ(m_host.cloud.Pending(), 0U);
}

struct FaultyAnswerCase
{
    const char* name;
    // Writes the client's answer into the holder, so that each case can shape it freely instead of
    // having the fake build it from its entries.
    std::function<void(oxa::SerObjHolder&)> fill;
};

// An answer that does not fit the lookup fails it at the caller's notifier; the lookup is not
// cancelled afterwards.
TEST_F(AsyncAnalyzer, AnAnswerThatDoesNotFitFailsTheLookup)
{
    const std::vector<FaultyAnswerCase> cases{
        {"NoItems", [](oxa::SerObjHolder& holder) { Fill(holder, webnetstat::WebNetStatURLsResponse{}); }},
        {"TooManyItems",
         [](oxa::SerObjHolder& holder) {
             // Both records are well formed and name the URL that was asked for. Only their number
             // is wrong: two for a lookup of one.
             webnetstat::WebNetStatURLsResponse answer;
             answer.items.push_back(RecordOf(CloudUrl, MalwareEntry()));
             answer.items.push_back(RecordOf(CloudUrl, MalwareEntry()));
             Fill(holder, answer);
         }},
    };
    m_host.cloud.Hold(true);
    auto analyzer = m_host.AsyncAnalyzer<ReputationService>(AnalyzerMode::CloudOnly);
    for (const FaultyAnswerCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Notifier notifier;
        oxa::objptr_t<IAsyncRequest> request;
        ASSERT_EQ(analyzer->AnalyzeAsync(Url, &notifier, request.Receive()), oxa::result::Ok);
        oxa::SerObjHolder answer;
        testCase.fill(answer);
        // The host is shared by the cases, so its error traces add up. Only the growth since this
        // point says that the current case was traced.
        const auto tracesBefore = m_host.TracesAt(oxa::trace_level::Error).size();

        m_host.cloud.AnswerOldestWith(answer);

        const auto ends = notifier.Ends();
        ASSERT_THAT(ends, SizeIs(1));
        EXPECT_EQ(ends[0].end, End::Failed);
        EXPECT_EQ(ends[0].code, oxa::result::UnknownException);
        EXPECT_GT(m_host.TracesAt(oxa::trace_level::Error).size(), tracesBefore);
        EXPECT_EQ(request->Cancel(), oxa::result::Ok);
        // The client has already delivered its answer, so neither the failure nor the Cancel just
        // above may turn into a cancellation there. The counter spans the cases and has to stay at
        // zero throughout.
        EXPECT_EQ(m_host.cloud.Cancels(), 0U);
    }
}

struct LookupFailureCase
{
    const char* name;
    AnalyzerMode mode;
    std::function<void(UrlReputationHost&)> arrange;
    oxa::result_t code;
};

// A lookup that fails at its start fails the request at once, with the lookup's own code.
TEST_F(AsyncAnalyzer, AFailedLookupFailsTheRequestAtOnce)
{
    const std::vector<LookupFailureCase> cases{
        {"PostFails", AnalyzerMode::CloudOnly, [](UrlReputationHost& host) { host.cloud.FailPosts(PostFailure); },
         PostFailure},
        {"CacheLookupFails", AnalyzerMode::CacheAndCloud,
         [](UrlReputationHost& host) { host.cache.Fail(CloudUrl, CacheFailure); }, CacheFailure},
    };
    for (const LookupFailureCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case gets a host of its own, because a fault arranged for one would otherwise also
        // hit the next.
        UrlReputationHost host;
        testCase.arrange(host);
        Notifier notifier;
        oxa::objptr_t<IAsyncRequest> request;

        // AnalyzeAsync itself returns Ok; the failure goes to the notifier only. The analyzer is a
        // temporary that is released when this statement ends, and releasing one cancels what is
        // pending, so the failure has to arrive before that to be heard as Failed.
        ASSERT_EQ(host.AsyncAnalyzer<ReputationService>(testCase.mode)->AnalyzeAsync(Url, &notifier, request.Receive()),
                  oxa::result::Ok);

        const auto ends = notifier.Ends();
        ASSERT_THAT(ends, SizeIs(1));
        EXPECT_EQ(ends[0].end, End::Failed);
        EXPECT_EQ(ends[0].code, testCase.code);
        // With CacheAndCloud a cache that fails is not treated as a miss: the lookup stops there
        // and nothing is left waiting at the cloud.
        EXPECT_EQ(host.cloud.Pending(), 0U);
        // This notifier is a local one, which the fixture's destructor does not check, so its
        // references are counted here, once the request is gone.
        request.Reset();
        EXPECT_EQ(notifier.References(), 0);
    }
}

// Whichever allocation of a cloud lookup's start fails, the caller learns it as that failure:
// either the call fails, or the request fails with the code. The record to post is made before
// the lookup that would report its own release as a lookup dropped by the client (0x8000004B).
TEST_F(AsyncAnalyzer, AStartThatRunsOutOfMemoryFailsAsSuch)
{
    auto analyzer = m_host.AsyncAnalyzer<ReputationService>(AnalyzerMode::CloudOnly);
    // A trial run counts the allocations of one request. The analyzer is made beforehand, so its
    // own allocations stay out of the number.
    const std::uint32_t before = m_host.core.allocator.Requests();
    Start(*analyzer).Reset();
    const std::uint32_t requests = m_host.core.allocator.Requests() - before;
    // With a count of zero the loop below would not run at all and the test would pass without
    // having tried anything.
    ASSERT_GT(requests, 0U);

    // Each pass makes one later allocation fail: if the trial counted 5, the passes fail the first
    // through the fifth in turn.
    for (std::uint32_t failing = 1; failing <= requests; ++failing) {
        SCOPED_TRACE(failing);
        Notifier notifier;
        oxa::objptr_t<IAsyncRequest> request;
        m_host.core.allocator.FailRequest(failing);

        const oxa::result_t started = analyzer->AnalyzeAsync(Url, &notifier, request.Receive());

        const auto ends = notifier.Ends();
        // The two ways of reporting exclude each other. A call that fails leaves the notifier
        // silent, and a call that succeeds brings exactly one Failed end, so the caller never
        // handles the same failure twice.
        if (oxa::Failed(started)) {
            EXPECT_EQ(started, oxa::result::OutOfMemory);
            EXPECT_THAT(ends, IsEmpty());
        } else {
            ASSERT_THAT(ends, SizeIs(1));
            EXPECT_EQ(ends[0].end, End::Failed);
            EXPECT_EQ(ends[0].code, oxa::result::OutOfMemory);
        }
        request.Reset();
        EXPECT_EQ(notifier.References(), 0);
    }
    // Numbers start at 1 in the loop, so 0 picks no allocation and the teardown runs undisturbed.
    m_host.core.allocator.FailRequest(0);
}

// The client lets go of the lookup without answering: the request fails as cancelled by the
// strategy, once.
TEST_F(AsyncAnalyzer, ALookupDroppedUnansweredFailsTheRequest)
{
    m_host.cloud.Hold(true);
    auto analyzer = m_host.AsyncAnalyzer<ReputationService>(AnalyzerMode::CloudOnly);
    auto request = Start(*analyzer);

    m_host.cloud.DropOldest();

    const auto ends = m_notifier.Ends();
    ASSERT_THAT(ends, SizeIs(1));
    // Cancelled is kept for a cancel from the caller's side, by Cancel or by releasing the
    // analyzer. A lookup that the client drops by itself is a failure with a code.
    EXPECT_EQ(ends[0].end, End::Failed);
    EXPECT_EQ(ends[0].code, oxa::result::UnspecifiedError);
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_EQ(m_host.cloud.Cancels(), 0U);
}

TEST_F(AsyncAnalyzer, ReleasingTheAnalyzerCancelsEveryPendingRequest)
{
    m_host.cloud.Hold(true);
    // Declared before the analyzer and the second request, so it is destroyed after both of them.
    Notifier other;
    auto analyzer = m_host.AsyncAnalyzer<ReputationService>(AnalyzerMode::CacheAndCloud);
    auto first = Start(*analyzer);
    oxa::objptr_t<IAsyncRequest> second;
    ASSERT_EQ(analyzer->AnalyzeAsync(u"http://other.example.com/", &other, second.Receive()), oxa::result::Ok);

    // The test still holds both requests, which shows that a request does not keep its lookup
    // going once the analyzer is released. Both ends are there as soon as this returns.
    analyzer.Reset();

    for (const Notifier* notifier : {&m_notifier, &other}) {
        const auto ends = notifier->Ends();
        ASSERT_THAT(ends, SizeIs(1));
        EXPECT_EQ(ends[0].end, End::Cancelled);
    }
    // Two lookups were pending, and each is cancelled at the client separately.
    EXPECT_EQ(m_host.cloud.Cancels(), 2U);
    EXPECT_EQ(m_host.cloud.Pending(), 0U);
}

struct NotifierFailureCase
{
    const char* name;
    std::function<void(UrlReputationHost&, Notifier&)> run;
    const char* trace;
};

// What the caller's notifier answers does not change the request: a failure is traced once, any
// other answer, positive ones too, not at all.
TEST_F(AsyncAnalyzer, OnlyANotifierThatFailsIsTraced)
{
    // The analyzer lives only until the end of the EXPECT statement. A request still pending then
    // is cancelled by that release, so the returned request has already ended in every mode used
    // here.
    const auto startSingle = [](UrlReputationHost& host, Notifier& notifier, AnalyzerMode mode) {
        oxa::objptr_t<IAsyncRequest> request;
        EXPECT_EQ(host.AsyncAnalyzer<ReputationService>(mode)->AnalyzeAsync(Url, &notifier, request.Receive()),
                  oxa::result::Ok);
        return request;
    };
    const std::vector<NotifierFailureCase> cases{
        {"Response",
         [&](UrlReputationHost& host, Notifier& notifier) { startSingle(host, notifier, AnalyzerMode::CacheOnly); },
         "OnResponseReceived failed -2147483647"},
        {"BatchResponse",
         [](UrlReputationHost& host, Notifier& notifier) {
             BatchRequest batch;
             batch.urls = {Url};
             oxa::objptr_t<IAsyncRequest> request;
             EXPECT_EQ(host.AsyncAnalyzer<ReputationService>(AnalyzerMode::CacheOnly)
                           ->AnalyzeBatchAsync(batch, &notifier, request.Receive()),
                       oxa::result::Ok);
         },
         "OnBatchResponseReceived failed -2147483647"},
        {"Cancelled",
         [&](UrlReputationHost& host, Notifier& notifier) {
             // Without the hold the cloud could answer first, and the notifier would hear a
             // response instead of a cancellation.
             host.cloud.Hold(true);
             EXPECT_EQ(startSingle(host, notifier, AnalyzerMode::CloudOnly)->Cancel(), oxa::result::Ok);
         },
         "OnRequestCancelled failed -2147483647"},
        {"Failed",
         [&](UrlReputationHost& host, Notifier& notifier) {
             host.cache.Fail(CloudUrl, CacheFailure);
             startSingle(host, notifier, AnalyzerMode::CacheOnly);
         },
         "OnRequestFailed failed -2147483647"},
    };
    for (const NotifierFailureCase& testCase : cases) {
        // Every case runs twice, with a negative and with a positive answer. Only the sign decides
        // about the trace, so 1 must leave the warnings empty.
        for (const oxa::result_t answer : {NotifierFailure, NotifierRemark}) {
            SCOPED_TRACE(std::string(testCase.name) + (oxa::Failed(answer) ? " failing" : " remarking"));
            // The notifier is declared before the host and so outlives it, whatever the host still
            // holds at its end.
            Notifier notifier;
            notifier.Answer(answer);
            UrlReputationHost host;

            testCase.run(host, notifier);

            EXPECT_THAT(notifier.Ends(), SizeIs(1));
            if (oxa::Failed(answer)) {
                EXPECT_THAT(host.TracesAt(oxa::trace_level::Warning), ElementsAre(std::string(testCase.trace)));
            } else {
                EXPECT_THAT(host.TracesAt(oxa::trace_level::Warning), IsEmpty());
            }
        }
    }
}

// The two flags choose which pointers are real; a false one passes null to the call. A case with
// sameCheckAs names the row whose trace it must repeat.
struct ArgumentCase
{
    const char* name;
    std::function<oxa::result_t(wz::url_reputation::reputation::ICloudAnalyzerAsync&, Notifier*, IAsyncRequest**)> call;
    bool withNotifier;
    bool withOut;
    // A call with two faults fails the check that this one-fault case fails; null for those.
    const char* sameCheckAs = nullptr;
};

// A call that fails its checks starts nothing and leaves the out parameter as the caller set it.
// The trace names the check's place, so that the checks can be told apart: a single URL is checked
// before the out parameter, a batch's out parameter before its URLs.
TEST_F(AsyncAnalyzer, ArgumentsAreChecked)
{
    const auto single = [](const char16_t* url) {
        return [url](wz::url_reputation::reputation::ICloudAnalyzerAsync& analyzer, Notifier* notifier,
                     IAsyncRequest** out) { return analyzer.AnalyzeAsync(url, notifier, out); };
    };
    // The request is built at once and captured by value, because the array behind an
    // initializer_list is gone by the time the cases are called.
    const auto batch = [](std::initializer_list<const char16_t*> urls) {
        BatchRequest request;
        for (const char16_t* url : urls) {
            request.urls.push_back(url);
        }
        return [request](wz::url_reputation::reputation::ICloudAnalyzerAsync& analyzer, Notifier* notifier,
                         IAsyncRequest** out) { return analyzer.AnalyzeBatchAsync(request, notifier, out); };
    };
    const std::vector<ArgumentCase> cases{
        {"EmptyUrl", single(u""), true, true},
        {"NullRequest", single(Url), true, false},
        {"NullNotifier", single(Url), false, true},
        {"EmptyBatch", batch({}), true, true},
        {"BatchNullRequest", batch({Url}), true, false},
        {"BatchNullNotifier", batch({Url}), false, true},
        {"EmptyUrlAndNullRequest", single(u""), true, false, "EmptyUrl"},
        {"EmptyBatchAndNullRequest", batch({}), true, false, "BatchNullRequest"},
    };
    std::map<std::string, std::string> failedChecks;
    auto analyzer = m_host.AsyncAnalyzer<ReputationService>(AnalyzerMode::CacheAndCloud);
    for (const ArgumentCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        oxa::objptr_t<IAsyncRequest> served;
        {
            // A request of the cache's, to stand for what the caller left in the out parameter.
            Notifier ended;
            // This mode must ask neither the cache nor the cloud, since the checks after the loops
            // expect both to be untouched by the whole test. The local notifier may go at the end
            // of the block because the request has already ended.
            ASSERT_EQ(m_host.AsyncAnalyzer<ReputationService>(NeitherSide)->AnalyzeAsync(Url, &ended, served.Receive()),
                      oxa::result::Ok);
        }
        // A plain copy of the pointer, so a call that clears or replaces it shows up as a
        // difference from served.
        IAsyncRequest* out = served.Get();
        const std::size_t tracesBefore = m_host.TracesAt(oxa::trace_level::Error).size();

        EXPECT_EQ(
            testCase.call(*analyzer, testCase.withNotifier ? &m_notifier : nullptr, testCase.withOut ? &out : nullptr),
            oxa::result::UnknownException);
        EXPECT_EQ(out, served.Get());
        const auto traces = m_host.TracesAt(oxa::trace_level::Error);
        // Exactly one new trace must appear; otherwise the last one might not belong to this call,
        // and the wrong check would be recorded for the case.
        ASSERT_EQ(traces.size(), tracesBefore + 1);
        failedChecks[testCase.name] = traces.back();
    }
    // Compared only after all cases have run, so a row may refer to any other. Six rows have a
    // single fault and need six different traces; two checks reporting the same place would leave
    // five.
    std::set<std::string> distinctChecks;
    std::size_t singleFaults = 0;
    for (const ArgumentCase& testCase : cases) {
        if (testCase.sameCheckAs == nullptr) {
            ++singleFaults;
            distinctChecks.insert(failedChecks[testCase.name]);
        } else {
            EXPECT_EQ(failedChecks[testCase.name], failedChecks[testCase.sameCheckAs]) << testCase.name;
        }
    }
    EXPECT_EQ(distinctChecks.size(), singleFaults);
    EXPECT_THAT(m_notifier.Ends(), IsEmpty());
    EXPECT_THAT(m_host.cache.Asked(), IsEmpty());
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
}

} // namespace
