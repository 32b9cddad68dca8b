// The three cloud analyzers of anti-phishing over the real cloud road, the provider that builds
// them and picks one for a protection mode, and what they make of URLs that are no UTF-8.
#include "cloud_test_host.h"
#include "host/core_services.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace wz::test;
using ::testing::Contains;
using ::testing::ElementsAre;
using wz::anti_phishing_facade::PnxUrlAnalyzerProvider;
using End = ListenerProbe::End;

constexpr auto CloudFailure = static_cast<oxa::result_t>(0x80000045U);

class PnxUrlAnalyzerTest : public CloudTest
{
protected:
    // Reads one verdict from the cache. The variable starts as UntouchedVerdict, so an analyzer
    // that returns Ok without writing a verdict hands that marker back to the caller's comparison.
    CloudVerdict FromCache(IPnxUrlAnalyzer& analyzer, const char* url)
    {
        auto verdict = UntouchedVerdict;
        EXPECT_EQ(analyzer.GetFromCache(url, &verdict), oxa::result::Ok) << url;
        return verdict;
    }

    // Built after the base fixture, whose locator it needs, and destroyed before it, so the
    // provider's analyzers are let go while the road still stands.
    PnxUrlAnalyzerProvider m_provider{Locator()};
};

TEST_F(PnxUrlAnalyzerTest, TheProviderPicksTheAnalyzerOfEachMode)
{
    // Modes 2, 3 and 5 get the full analyzer, 4 and 6 the cache only one. The rest, 0, 1, 7 and
    // the largest 32-bit value, get the null analyzer, so a number outside the handled ones turns
    // the cloud check off instead of failing.
    const struct
    {
        std::uint32_t mode;
        const oxa::objptr_t<IPnxUrlAnalyzer>& analyzer;
    } modes[] = {
        {0, m_provider.None()},      {1, m_provider.None()},      {2, m_provider.Full()},
        {3, m_provider.Full()},      {4, m_provider.CacheOnly()}, {5, m_provider.Full()},
        {6, m_provider.CacheOnly()}, {7, m_provider.None()},      {0xFFFFFFFF, m_provider.None()},
    };
    for (const auto& [mode, analyzer] : modes) {
        // Pointers are compared, so the provider has to hand out the very analyzer it keeps and
        // not another one of the same kind.
        EXPECT_EQ(m_provider.ForMode(mode).Get(), analyzer.Get()) << mode;
    }
    // Without these checks the table would also pass if the getters all returned one shared
    // object.
    EXPECT_NE(m_provider.Full().Get(), m_provider.CacheOnly().Get());
    EXPECT_NE(m_provider.CacheOnly().Get(), m_provider.None().Get());
}

TEST_F(PnxUrlAnalyzerTest, TheCacheTellsWhatTheCloudSaidBeforeAndNothingElse)
{
    for (const auto* url : {PhishingUrl, MalwareUrl, GoodUrl}) {
        // Each URL is looked up before it is primed, which shows that the later verdicts come from
        // priming and not from an entry that was there already.
        EXPECT_EQ(FromCache(*m_provider.Full(), url), CloudVerdict::Undefined) << url;
        m_road.Prime(url);
    }
    // Priming goes through the road and not through either analyzer, so both have to read the same
    // cache to pass.
    for (const auto& analyzer : {m_provider.Full(), m_provider.CacheOnly()}) {
        EXPECT_EQ(FromCache(*analyzer, PhishingUrl), CloudVerdict::Phishing);
        // Unknown and Undefined differ: Unknown here means that the cache has an answer which is
        // bad but not phishing, while Undefined, as for UnknownUrl below, means that it has no
        // answer.
        EXPECT_EQ(FromCache(*analyzer, MalwareUrl), CloudVerdict::Unknown) << "bad, but for another threat";
        EXPECT_EQ(FromCache(*analyzer, GoodUrl), CloudVerdict::Clean);
        EXPECT_EQ(FromCache(*analyzer, UnknownUrl), CloudVerdict::Undefined);
    }
    EXPECT_EQ(FromCache(*m_provider.None(), PhishingUrl), CloudVerdict::Undefined) << "the null analyzer knows nothing";
}

TEST_F(PnxUrlAnalyzerTest, FullAsksTheCloudTheNormalizedUrl)
{
    ListenerProbe listener;
    oxa::objptr_t<wz::url_reputation::IAsyncRequest> request;

    ASSERT_EQ(m_provider.Full()->StartAnalysis("HTTP://Cloud-Phishing.Example.COM/Login", &listener, request.Receive()),
              oxa::result::Ok);
    // The answer may come on another thread after the start has returned, so the road is settled
    // before the ends are read.
    m_road.Settle();

    ASSERT_TRUE(request);
    // Detaching a request that has already ended still succeeds, so a caller need not know whether
    // the answer came first.
    EXPECT_EQ(m_provider.Full()->DetachRequest(request.Get()), oxa::result::Ok);
    EXPECT_THAT(m_road.cloud.AskedUrls(), Contains("http://cloud-phishing.example.com/Login"));
    const auto ends = listener.Ends();
    ASSERT_EQ(ends.size(), 1U);
    EXPECT_EQ(ends[0].end, End::Response);
    EXPECT_EQ(ends[0].response, Answer(reputation::Verdict::Bad, {reputation::ThreatType::Phishing}));
}

TEST_F(PnxUrlAnalyzerTest, CacheOnlyEndsEachRequestAtOnceWithoutAnswerOrCloud)
{
    ListenerProbe listener;
    oxa::objptr_t<wz::url_reputation::IAsyncRequest> request;

    ASSERT_EQ(m_provider.CacheOnly()->StartAnalysis(PhishingUrl, &listener, request.Receive()), oxa::result::Ok);

    const auto ends = listener.Ends();
    ASSERT_EQ(ends.size(), 1U) << "before the start returned";
    EXPECT_EQ(ends[0].end, End::Response);
    // The end is a response marked as not valid, which tells the listener that no answer was
    // obtained. The null analyzer differs: it gives an answer whose verdict is Undefined.
    EXPECT_FALSE(ends[0].response.isValid);
    // A request is handed out although it ended inside the start, so callers can cancel and detach
    // it just as they would one from the full analyzer.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Cancel(), oxa::result::Ok);
    EXPECT_EQ(m_provider.CacheOnly()->DetachRequest(request.Get()), oxa::result::Ok);
    EXPECT_EQ(listener.Ends().size(), 1U) << "the request has nothing left to stop";
    EXPECT_EQ(m_road.cloud.Lookups(), 0U);
}

TEST_F(PnxUrlAnalyzerTest, NoneAnswersAtOnceThatNothingIsKnownAndHandsOutNoRequest)
{
    ListenerProbe listener;
    oxa::objptr_t<wz::url_reputation::IAsyncRequest> request;

    ASSERT_EQ(m_provider.None()->StartAnalysis(PhishingUrl, &listener, request.Receive()), oxa::result::Ok);

    // Ok from the start does not promise a request here: the out pointer stays null, and
    // DetachRequest accepts null for that reason, where the other two analyzers refuse it.
    EXPECT_FALSE(request);
    const auto ends = listener.Ends();
    ASSERT_EQ(ends.size(), 1U);
    EXPECT_EQ(ends[0].response, Answer(reputation::Verdict::Undefined));
    EXPECT_EQ(m_provider.None()->DetachRequest(nullptr), oxa::result::Ok);
    EXPECT_EQ(m_road.cloud.Lookups(), 0U);

    // This listener answers its notification with a failure. The start still returns Ok, and the
    // code shows up only in a warning trace.
    ListenerProbe failing(CloudFailure);
    ASSERT_EQ(m_provider.None()->StartAnalysis(PhishingUrl, &failing, request.Receive()), oxa::result::Ok);
    EXPECT_THAT(m_road.Traces(oxa::trace_level::Warning),
                Contains("PnxUrlAnalyzerDummy::StartAnalysis. Notify failed: 0x80000045"));
}

TEST_F(PnxUrlAnalyzerTest, EachAnswersOnlyItsOwnInterface)
{
    for (const auto& analyzer : {m_provider.Full(), m_provider.CacheOnly(), m_provider.None()}) {
        // Id 0 has to be answered like the analyzer's own id, with the same object.
        for (const oxa::iid_t iid : {oxa::iid_t{0}, IPnxUrlAnalyzer::Iid}) {
            oxa::objptr_t<oxa::IObject> found;
            EXPECT_EQ(analyzer->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
            // The two pointers have different static types, so they are compared as plain
            // addresses.
            EXPECT_EQ(static_cast<void*>(found.Get()), static_cast<void*>(analyzer.Get()));
        }
        oxa::objptr_t<oxa::IObject> other;
        // The full analyzer works through this interface inside, but must not expose it to its own
        // callers.
        EXPECT_EQ(analyzer->QueryInterface(reputation::ICloudAnalyzerAsync::Iid, other.ReceiveObject()),
                  oxa::result::NoInterface);
    }
}

TEST_F(PnxUrlAnalyzerTest, RefusesMissingArguments)
{
    ListenerProbe listener;
    CloudVerdict verdict{};
    // Each call lacks exactly one argument, so a refusal can be put down to that argument. The
    // cache only analyzer has to refuse the same ones, although it never asks the cloud.
    for (const auto& analyzer : {m_provider.Full(), m_provider.CacheOnly()}) {
        oxa::objptr_t<wz::url_reputation::IAsyncRequest> request;
        EXPECT_EQ(analyzer->StartAnalysis(nullptr, &listener, request.Receive()), oxa::result::UnknownException);
        EXPECT_EQ(analyzer->StartAnalysis(PhishingUrl, nullptr, request.Receive()), oxa::result::UnknownException);
        EXPECT_EQ(analyzer->StartAnalysis(PhishingUrl, &listener, nullptr), oxa::result::UnknownException);
        EXPECT_EQ(analyzer->GetFromCache(nullptr, &verdict), oxa::result::UnknownException);
        EXPECT_EQ(analyzer->GetFromCache(PhishingUrl, nullptr), oxa::result::UnknownException);
        EXPECT_EQ(analyzer->DetachRequest(nullptr), oxa::result::UnknownException);
    }
    EXPECT_EQ(m_provider.None()->StartAnalysis(PhishingUrl, nullptr, nullptr), oxa::result::UnknownException);
    EXPECT_EQ(m_provider.None()->GetFromCache(PhishingUrl, nullptr), oxa::result::UnknownException);
    // Arguments are checked before anything is notified: a refused start gives its result code
    // only, and the valid listener passed along hears nothing.
    EXPECT_TRUE(listener.Ends().empty());
}

// The reputation analyzers of the host, as the cloud analyzer calls them: they record the text
// asked and answer what they are told.
class RecordingCache final : public wz::host::HostObject<reputation::ICloudAnalyzer>
{
public:
    oxa::result_t Analyze(const oxa::string16_t& url, reputation::Response& response) noexcept override
    {
        // Storing the text may allocate and throw, and an exception leaving a noexcept method
        // would end the process, so it is turned into a result code.
        try {
            asked.emplace_back(url.view());
            // The response is filled in even when the code below is a failure, so a test can see
            // that the caller goes by the code and not by what was written.
            response = answer;
        } catch (...) {
            return oxa::result::OutOfMemory;
        }
        return code;
    }
    oxa::result_t AnalyzeBatch(const wz::url_reputation::BatchRequest& /*request*/,
                               oxa::types::vector_t<reputation::Response>& /*responses*/) noexcept override
    {
        // The batch and timed calls are refused, so an analyzer that began to use them would get a
        // failure instead of the scripted answer.
        return oxa::result::NotImplemented;
    }
    oxa::result_t AnalyzeWithTimeout(const oxa::string16_t& /*url*/, reputation::Response& /*response*/,
                                     std::uint32_t /*timeoutMs*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t AnalyzeBatchWithTimeout(const wz::url_reputation::BatchRequest& /*request*/,
                                          oxa::types::vector_t<reputation::Response>& /*responses*/,
                                          std::uint32_t /*timeoutMs*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    std::vector<std::u16string> asked;
    reputation::Response answer;
    oxa::result_t code = oxa::result::Ok;
};

// Accepts a start without handing out a request or notifying the listener, so a test over it sees
// what was asked and what the start returned, but no end.
class RecordingCloud final : public wz::host::HostObject<reputation::ICloudAnalyzerAsync>
{
public:
    oxa::result_t AnalyzeAsync(const oxa::string16_t& url, reputation::IResponseNotifier* /*notifier*/,
                               wz::url_reputation::IAsyncRequest** /*request*/) noexcept override
    {
        try {
            asked.emplace_back(url.view());
        } catch (...) {
            return oxa::result::OutOfMemory;
        }
        return code;
    }
    oxa::result_t AnalyzeBatchAsync(const wz::url_reputation::BatchRequest& /*request*/,
                                    reputation::IResponseNotifier* /*notifier*/,
                                    wz::url_reputation::IAsyncRequest** /*asyncRequest*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    std::vector<std::u16string> asked;
    oxa::result_t code = oxa::result::Ok;
};

TEST_F(PnxUrlAnalyzerTest, BytesThatAreNoUtf8StandAsReplacementCharactersAndTheCheckGoesOn)
{
    // Both live on the stack and are declared before the analyzer that refers to them, so they are
    // destroyed after it.
    RecordingCache cache;
    RecordingCloud cloud;
    cache.answer = Answer(reputation::Verdict::Bad, {reputation::ThreatType::Phishing});
    const auto analyzer = wz::anti_phishing_facade::internal::CreatePnxUrlAnalyzer(
        Locator(), oxa::objptr_t<reputation::ICloudAnalyzer>(&cache),
        oxa::objptr_t<reputation::ICloudAnalyzerAsync>(&cloud),
        oxa::objptr_t<app_core::IUrlTextNormalizer>(&m_road.normalizer));
    // The byte C3 opens a two-byte sequence, but the bracket after it cannot continue one, so C3
    // alone becomes U+FFFD and the bracket stays. FF never occurs in UTF-8 and becomes a second
    // U+FFFD.
    constexpr const char* Url = "http://Cloud-Phishing.example.com/\xC3(\xFF";
    const std::u16string asked = u"http://cloud-phishing.example.com/\uFFFD(\uFFFD";

    EXPECT_EQ(FromCache(*analyzer, Url), CloudVerdict::Phishing);
    ListenerProbe listener;
    oxa::objptr_t<wz::url_reputation::IAsyncRequest> request;
    EXPECT_EQ(analyzer->StartAnalysis(Url, &listener, request.Receive()), oxa::result::Ok);

    // Both ways in have to convert and normalize alike; otherwise the cache would be searched for
    // another text than the cloud was asked about. Each analyzer is asked exactly once.
    EXPECT_THAT(cache.asked, ElementsAre(asked));
    EXPECT_THAT(cloud.asked, ElementsAre(asked));
}

TEST_F(PnxUrlAnalyzerTest, FailuresOfTheReputationAnalyzersAreAnswered)
{
    RecordingCache cache;
    RecordingCloud cloud;
    cache.code = CloudFailure;
    cloud.code = CloudFailure;
    const auto analyzer = wz::anti_phishing_facade::internal::CreatePnxUrlAnalyzer(
        Locator(), oxa::objptr_t<reputation::ICloudAnalyzer>(&cache),
        oxa::objptr_t<reputation::ICloudAnalyzerAsync>(&cloud),
        oxa::objptr_t<app_core::IUrlTextNormalizer>(&m_road.normalizer));

    auto verdict = UntouchedVerdict;
    EXPECT_EQ(analyzer->GetFromCache(PhishingUrl, &verdict), CloudFailure);
    // On failure the caller's verdict is left as it was, so it may be read only after Ok.
    EXPECT_EQ(verdict, UntouchedVerdict);
    ListenerProbe listener;
    oxa::objptr_t<wz::url_reputation::IAsyncRequest> request;
    // The cloud's own code comes back unchanged, unlike a missing argument, which gives
    // UnknownException.
    EXPECT_EQ(analyzer->StartAnalysis(PhishingUrl, &listener, request.Receive()), CloudFailure);
    EXPECT_FALSE(request);
}

TEST(CloudAnalyzerAsyncDummy, HandsOutARequestAndEndsItAtOnce)
{
    const auto dummy = wz::anti_phishing_facade::internal::CreateCloudAnalyzerAsyncDummy();
    ListenerProbe listener;
    oxa::objptr_t<wz::url_reputation::IAsyncRequest> request;

    ASSERT_EQ(dummy->AnalyzeAsync(u"http://a.example.com/", &listener, request.Receive()), oxa::result::Ok);
    EXPECT_TRUE(request);
    oxa::objptr_t<wz::url_reputation::IAsyncRequest> batch;
    wz::url_reputation::BatchRequest urls;
    // One URL is asked and the batch still ends with an empty list, so a listener cannot count on
    // one answer for each URL.
    urls.urls.push_back(u"http://a.example.com/");
    ASSERT_EQ(dummy->AnalyzeBatchAsync(urls, &listener, batch.Receive()), oxa::result::Ok);
    EXPECT_TRUE(batch);

    const auto ends = listener.Ends();
    ASSERT_EQ(ends.size(), 2U);
    EXPECT_EQ(ends[0].end, End::Response);
    EXPECT_FALSE(ends[0].response.isValid);
    EXPECT_EQ(ends[1].end, End::Batch);
    EXPECT_EQ(ends[1].code, 0) << "an empty list";

    // A request already in the out pointer, a missing out pointer, or no notifier.
    wz::url_reputation::IAsyncRequest* held = request.Get();
    // A null pointer to receive into, so that in the calls using it the missing notifier is the
    // only thing to refuse.
    wz::url_reputation::IAsyncRequest* none = nullptr;
    // Writing over a pointer that already holds a request would lose that request's reference, so
    // the call is refused before anything is started.
    EXPECT_EQ(dummy->AnalyzeAsync(u"http://a.example.com/", &listener, &held), oxa::result::UnknownException);
    EXPECT_EQ(dummy->AnalyzeAsync(u"http://a.example.com/", &listener, nullptr), oxa::result::UnknownException);
    EXPECT_EQ(dummy->AnalyzeAsync(u"http://a.example.com/", nullptr, &none), oxa::result::UnknownException);
    EXPECT_EQ(dummy->AnalyzeBatchAsync(urls, &listener, &held), oxa::result::UnknownException);
    EXPECT_EQ(dummy->AnalyzeBatchAsync(urls, &listener, nullptr), oxa::result::UnknownException);
    EXPECT_EQ(dummy->AnalyzeBatchAsync(urls, nullptr, &none), oxa::result::UnknownException);
    // The refused calls left both pointers as they were, and the unchanged count of two ends below
    // shows that none of them notified the listener.
    EXPECT_EQ(held, request.Get());
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(listener.Ends().size(), 2U);
}

} // namespace
