// The synchronous analyzers: which side is asked about which URL in each mode, the answers in
// request order, the time-outs, and the failures that leave the caller's answers alone.
#include "url_reputation_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace wz::tests;
using wz::url_reputation::AnalyzerMode;
using wz::url_reputation::BatchRequest;
using Verdict = wz::url_reputation::reputation::Verdict;
using Threat = wz::url_reputation::reputation::ThreatType;
using ReputationResponse = wz::url_reputation::reputation::Response;
using ReputationResponses = oxa::types::vector_t<ReputationResponse>;

constexpr auto CacheFailure = static_cast<oxa::result_t>(0x80010102U);
constexpr auto PostFailure = static_cast<oxa::result_t>(0x8000006CU);

ReputationResponse Unknown()
{
    return {Verdict::Unknown, {}, true};
}
ReputationResponse GoodAnswer()
{
    return {Verdict::Good, {}, true};
}
ReputationResponse Malware()
{
    return {Verdict::Bad, {Threat::Malware}, true};
}

UrlEntry GoodEntry()
{
    return UrlEntry{webnetstat::rating_color::Good};
}
UrlEntry MalwareEntry()
{
    return UrlEntry{webnetstat::rating_color::Bad, true, false};
}

BatchRequest Batch(const char16_t* parentUrl, std::initializer_list<const char16_t*> urls)
{
    BatchRequest request;
    request.parentUrl = parentUrl;
    for (const char16_t* url : urls) {
        request.urls.push_back(url);
    }
    return request;
}

template <class Service>
class AnyService : public UrlReputationTest
{};

using Services = ::testing::Types<ReputationService, WccService, AggregatedInfoService>;
TYPED_TEST_SUITE(AnyService, Services);

// Every slot answers at once, in request order, and neither side is asked.
TYPED_TEST(AnyService, AModeWithNeitherSideKnowsNothing)
{
    using Response = typename TypeParam::Response;
    auto analyzer = this->m_host.template Analyzer<TypeParam>(NeitherSide);
    const BatchRequest request = Batch(u"", {u"http://a.example.com/", u"http://b.example.com/", u"http://c/"});

    Response response = Sentinel<Response>();
    EXPECT_EQ(analyzer->Analyze(u"http://a.example.com/", response), oxa::result::Ok);
    EXPECT_EQ(response, Response{});
    response = Sentinel<Response>();
    EXPECT_EQ(analyzer->AnalyzeWithTimeout(u"http://a.example.com/", response, 0), oxa::result::Ok);
    EXPECT_EQ(response, Response{});

    oxa::types::vector_t<Response> responses{Sentinel<Response>()};
    EXPECT_EQ(analyzer->AnalyzeBatch(request, responses), oxa::result::Ok);
    EXPECT_THAT(responses, ElementsAre(Response{}, Response{}, Response{}));
    responses = {Sentinel<Response>()};
    EXPECT_EQ(analyzer->AnalyzeBatchWithTimeout(request, responses, 0), oxa::result::Ok);
    EXPECT_THAT(responses, ElementsAre(Response{}, Response{}, Response{}));

    EXPECT_THAT(this->m_host.cache.Asked(), IsEmpty());
    EXPECT_THAT(this->m_host.cloud.Posted(), IsEmpty());
}

// An empty URL or URL list fails before anything is asked, and the answers stay as they were.
TYPED_TEST(AnyService, ArgumentsAreChecked)
{
    using Response = typename TypeParam::Response;
    auto analyzer = this->m_host.template Analyzer<TypeParam>(AnalyzerMode::CacheAndCloud);
    const BatchRequest noUrls = Batch(u"http://page.example.com/", {});
    Response response = Sentinel<Response>();
    oxa::types::vector_t<Response> responses{Sentinel<Response>()};

    EXPECT_EQ(analyzer->Analyze(u"", response), oxa::result::UnknownException);
    EXPECT_EQ(analyzer->AnalyzeWithTimeout(u"", response, 0), oxa::result::UnknownException);
    EXPECT_EQ(analyzer->AnalyzeBatch(noUrls, responses), oxa::result::UnknownException);
    EXPECT_EQ(analyzer->AnalyzeBatchWithTimeout(noUrls, responses, 0), oxa::result::UnknownException);

    EXPECT_EQ(response, Sentinel<Response>());
    EXPECT_THAT(responses, ElementsAre(Sentinel<Response>()));
    EXPECT_THAT(this->m_host.cache.Asked(), IsEmpty());
    EXPECT_THAT(this->m_host.cloud.Posted(), IsEmpty());
    EXPECT_EQ(this->m_host.TracesAt(oxa::trace_level::Error).size(), 4U);
}

using Analyzer = UrlReputationTest;

TEST_F(Analyzer, CacheOnlyNeverAsksTheCloud)
{
    m_host.cache.Add("http://known.example.com/", MalwareEntry());
    m_host.cloud.Add("http://unknown.example.com/", GoodEntry());
    auto analyzer = m_host.Analyzer<ReputationService>(AnalyzerMode::CacheOnly);

    ReputationResponses responses;
    ASSERT_EQ(
        analyzer->AnalyzeBatch(Batch(u"", {u"http://unknown.example.com/", u"http://known.example.com/"}), responses),
        oxa::result::Ok);

    EXPECT_THAT(responses, ElementsAre(ReputationResponse{}, Malware()));
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
}

// The cloud is asked once, about what the cache did not know, with the page they came from; its
// answers take the places of those URLs.
TEST_F(Analyzer, CacheAndCloudAnswersMergeInRequestOrder)
{
    m_host.cache.Add("http://first.example.com/", GoodEntry());
    m_host.cache.Add("http://third.example.com/", UrlEntry{});
    m_host.cloud.Add("http://second.example.com/", MalwareEntry());
    m_host.cloud.Add("http://fourth.example.com/", GoodEntry());
    auto analyzer = m_host.Analyzer<ReputationService>(AnalyzerMode::CacheAndCloud);

    ReputationResponses responses;
    ASSERT_EQ(analyzer->AnalyzeBatch(
                  Batch(u"http://page.example.com/", {u"http://first.example.com/", u"http://second.example.com/",
                                                      u"http://third.example.com/", u"http://fourth.example.com/"}),
                  responses),
              oxa::result::Ok);

    EXPECT_THAT(responses, ElementsAre(GoodAnswer(), Malware(), Unknown(), GoodAnswer()));
    EXPECT_THAT(m_host.cloud.Posted(),
                ElementsAre(PostedLookup{"http://page.example.com/",
                                         {"http://second.example.com/", "http://fourth.example.com/"}}));
}

TEST_F(Analyzer, CloudOnlyAsksTheCloudAboutEveryUrl)
{
    m_host.cache.Add("http://first.example.com/", GoodEntry());
    m_host.cloud.Add("http://first.example.com/", MalwareEntry());
    auto analyzer = m_host.Analyzer<ReputationService>(AnalyzerMode::CloudOnly);

    ReputationResponses responses;
    ASSERT_EQ(
        analyzer->AnalyzeBatch(Batch(u"", {u"http://first.example.com/", u"http://second.example.com/"}), responses),
        oxa::result::Ok);

    EXPECT_THAT(responses, ElementsAre(Malware(), Unknown()));
    EXPECT_THAT(m_host.cache.Asked(), IsEmpty());
    EXPECT_THAT(m_host.cloud.Posted(),
                ElementsAre(PostedLookup{"", {"http://first.example.com/", "http://second.example.com/"}}));
}

// Characters beyond the 16-bit range travel as one four-byte sequence, to both sides.
TEST_F(Analyzer, UrlsGoOutAsUtf8)
{
    const char* utf8Url = "http://\xD0\xBF\xD1\x80\xD0\xB8.example.com/\xF0\x9F\x98\x80";
    auto analyzer = m_host.Analyzer<ReputationService>(AnalyzerMode::CacheAndCloud);

    ReputationResponses responses;
    ASSERT_EQ(
        analyzer->AnalyzeBatch(
            Batch(u"http://\U0001F600.example.com/", {u"http://\u043f\u0440\u0438.example.com/\U0001F600"}), responses),
        oxa::result::Ok);

    EXPECT_THAT(m_host.cache.Asked(), ElementsAre(utf8Url));
    EXPECT_THAT(m_host.cloud.Posted(), ElementsAre(PostedLookup{"http://\xF0\x9F\x98\x80.example.com/", {utf8Url}}));
}

struct FailureCase
{
    const char* name;
    std::function<void(UrlReputationHost&)> arrange;
    AnalyzerMode mode;
    oxa::result_t expected;
};

// A failed lookup is the call's result; the caller's answers stay as they were.
TEST_F(Analyzer, AFailedLookupIsTheResult)
{
    const std::vector<FailureCase> cases{
        {"CacheLookupFails",
         [](UrlReputationHost& host) { host.cache.Fail("http://second.example.com/", CacheFailure); },
         AnalyzerMode::CacheAndCloud, CacheFailure},
        {"CacheAnswersAnotherRecord",
         [](UrlReputationHost& host) {
             host.cache.Add("http://second.example.com/", GoodEntry());
             host.cache.AnswerWithWrongType();
         },
         AnalyzerMode::CacheOnly, oxa::result::UnknownException},
        {"PostFails", [](UrlReputationHost& host) { host.cloud.FailPosts(PostFailure); }, AnalyzerMode::CloudOnly,
         PostFailure},
    };
    for (const FailureCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        UrlReputationHost host;
        testCase.arrange(host);
        auto analyzer = host.Analyzer<ReputationService>(testCase.mode);
        const BatchRequest request = Batch(u"", {u"http://first.example.com/", u"http://second.example.com/"});
        ReputationResponse response = Sentinel<ReputationResponse>();
        ReputationResponses responses{Sentinel<ReputationResponse>()};

        EXPECT_EQ(analyzer->Analyze(u"http://second.example.com/", response), testCase.expected);
        EXPECT_EQ(analyzer->AnalyzeBatch(request, responses), testCase.expected);
        EXPECT_EQ(analyzer->AnalyzeWithTimeout(u"http://second.example.com/", response, 0), testCase.expected);
        EXPECT_EQ(analyzer->AnalyzeBatchWithTimeout(request, responses, 0), testCase.expected);

        EXPECT_EQ(response, Sentinel<ReputationResponse>());
        EXPECT_THAT(responses, ElementsAre(Sentinel<ReputationResponse>()));
    }
}

// With the cloud's answer not there yet, a time-out of 0 gives up at once: the lookup is
// cancelled at the client and the caller's answers stay as they were.
TEST_F(Analyzer, TimeOutZeroOnTheCloudCancels)
{
    m_host.cloud.Hold(true);
    auto analyzer = m_host.Analyzer<ReputationService>(AnalyzerMode::CacheAndCloud);
    ReputationResponse response = Sentinel<ReputationResponse>();
    ReputationResponses responses{Sentinel<ReputationResponse>()};

    EXPECT_EQ(analyzer->AnalyzeWithTimeout(u"http://slow.example.com/", response, 0), wz::url_reputation::TimedOut);
    EXPECT_EQ(analyzer->AnalyzeBatchWithTimeout(Batch(u"", {u"http://slow.example.com/"}), responses, 0),
              wz::url_reputation::TimedOut);

    EXPECT_EQ(response, Sentinel<ReputationResponse>());
    EXPECT_THAT(responses, ElementsAre(Sentinel<ReputationResponse>()));
    EXPECT_EQ(m_host.cloud.Posted().size(), 2U);
    EXPECT_EQ(m_host.cloud.Cancels(), 2U);
}

TEST_F(Analyzer, TimeOutZeroTakesWhatTheCacheKnows)
{
    m_host.cache.Add("http://known.example.com/", MalwareEntry());
    m_host.cloud.Hold(true);
    auto analyzer = m_host.Analyzer<ReputationService>(AnalyzerMode::CacheAndCloud);
    ReputationResponse response;

    EXPECT_EQ(analyzer->AnalyzeWithTimeout(u"http://known.example.com/", response, 0), oxa::result::Ok);

    EXPECT_EQ(response, Malware());
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
}

struct LateEndCase
{
    const char* name;
    std::function<void(FakeCloud&)> end;
    oxa::result_t expected;
};

// Without a time-out the call waits for the cloud, however its lookup ends.
TEST_F(Analyzer, WaitsForTheCloud)
{
    m_host.cloud.Add("http://late.example.com/", MalwareEntry());
    m_host.cloud.Hold(true);
    auto analyzer = m_host.Analyzer<ReputationService>(AnalyzerMode::CloudOnly);
    const std::vector<LateEndCase> cases{
        {"Answered", [](FakeCloud& cloud) { cloud.AnswerOldest(); }, oxa::result::Ok},
        // A lookup that the client lets go of unanswered counts as failed, not as cancelled.
        {"Dropped", [](FakeCloud& cloud) { cloud.DropOldest(); }, oxa::result::UnspecifiedError},
    };
    for (const LateEndCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ReputationResponse response = Sentinel<ReputationResponse>();
        oxa::result_t result = oxa::result::Ok;
        std::thread caller([&] { result = analyzer->Analyze(u"http://late.example.com/", response); });
        m_host.cloud.WaitForPending(1);
        testCase.end(m_host.cloud);
        caller.join();

        EXPECT_EQ(result, testCase.expected);
        EXPECT_EQ(response, oxa::Failed(testCase.expected) ? Sentinel<ReputationResponse>() : Malware());
    }
}

} // namespace
