// The mail session's cloud analysis: one request per URL, each answer told to the session, and the
// session told when the first request starts and the last one ends; a session that let go is kept
// until then, and may go inside the last answer.
#include "cloud_test_host.h"
#include "facade_desktop/anti_phishing_facade/cloud/cloud_url_analyzer.h"
#include "facade_desktop/anti_phishing_facade/cloud/cloud_url_analyzer_listener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace wz::test;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using wz::anti_phishing_facade::PnxUrlAnalyzerProvider;
using wz::anti_phishing_facade::internal::AnalyzedUrl;
using wz::anti_phishing_facade::internal::CloudUrlAnalyzer;
using wz::anti_phishing_facade::internal::ICloudUrlAnalyzerListener;

constexpr auto StartFailure = static_cast<oxa::result_t>(0x80000045U);

// What the session hears, in order: "pending 0", "done <url> <detected>", "pending 1".
class SessionProbe final : public wz::host::HostObject<ICloudUrlAnalyzerListener>
{
public:
    ~SessionProbe()
    {
        WaitUntilUnreferenced();
    }

    void AnalyzingUrlDone(const AnalyzedUrl& analyzed) noexcept override
    {
        Hear("done " + std::string(analyzed.url.view()) + " " + std::to_string(analyzed.detected));
        ++m_done;
    }
    void PendingStateChanged(std::uint8_t finished) noexcept override
    {
        Hear("pending " + std::to_string(finished));
    }
    void NoRequestPending() noexcept override
    {
        ++m_settled;
    }

    std::vector<std::string> Heard() const
    {
        const std::lock_guard lock(m_mutex);
        return m_heard;
    }
    // The answers heard so far.
    std::size_t Done() const
    {
        return m_done.load();
    }
    // How often it heard again, with the count's lock released, that none is pending.
    std::size_t Settled() const
    {
        return m_settled.load();
    }

private:
    void Hear(std::string heard)
    {
        const std::lock_guard lock(m_mutex);
        m_heard.push_back(std::move(heard));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_heard;
    std::atomic<std::size_t> m_done{0};
    std::atomic<std::size_t> m_settled{0};
};

class CloudUrlAnalyzerTest : public CloudTest
{
protected:
    CloudUrlAnalyzer& Analyzer(const oxa::objptr_t<IPnxUrlAnalyzer>& cloud)
    {
        return m_analyzer.emplace(Locator(), cloud, &m_session);
    }

    SessionProbe m_session;
    PnxUrlAnalyzerProvider m_provider{Locator()};
    std::optional<CloudUrlAnalyzer> m_analyzer;
};

TEST_F(CloudUrlAnalyzerTest, TellsTheFirstStartEachAnswerAndTheLastEnd)
{
    m_road.cloud.Hold(true);
    auto& analyzer = Analyzer(m_provider.Full());
    const std::string phishing = std::string(PhishingUrl) + "login";

    EXPECT_EQ(analyzer.AnalyzeUrl(phishing.c_str()), oxa::result::Ok);
    EXPECT_EQ(analyzer.AnalyzeUrl(GoodUrl), oxa::result::Ok);
    EXPECT_THAT(m_session.Heard(), ElementsAre("pending 0"));
    EXPECT_EQ(m_session.References(), 1) << "kept while requests are pending";

    m_road.Settle();

    const auto heard = m_session.Heard();
    ASSERT_EQ(heard.size(), 4U);
    EXPECT_EQ(heard.front(), "pending 0");
    EXPECT_THAT(std::vector<std::string>(heard.begin() + 1, heard.end() - 1),
                UnorderedElementsAre("done " + phishing + " 1", std::string("done ") + GoodUrl + " 0"));
    EXPECT_EQ(heard.back(), "pending 1");
    EXPECT_EQ(m_session.Settled(), 1U);
    EXPECT_EQ(m_session.References(), 0);
    EXPECT_THAT(m_road.Traces(oxa::trace_level::Info),
                Contains("Request for URL " + phishing + " has been processed, response - Bad (phishing)"));
}

TEST_F(CloudUrlAnalyzerTest, AnAnswerInsideTheStartIsToldBeforeAnalyzeUrlReturns)
{
    for (const auto& cloud : {m_provider.None(), m_provider.CacheOnly()}) {
        SessionProbe session;
        {
            CloudUrlAnalyzer analyzer(Locator(), cloud, &session);
            EXPECT_EQ(analyzer.AnalyzeUrl(PhishingUrl), oxa::result::Ok);
            EXPECT_THAT(session.Heard(),
                        ElementsAre("pending 0", std::string("done ") + PhishingUrl + " 0", "pending 1"));
            EXPECT_EQ(session.References(), 0);
        }
    }
}

TEST_F(CloudUrlAnalyzerTest, AStartThatFailsTakesItsCountBackAndIsAnswered)
{
    ScriptedCloudAnalyzer refusing([](reputation::IResponseNotifier&) {});
    refusing.FailStarts(StartFailure);
    auto& analyzer = Analyzer(oxa::objptr_t<IPnxUrlAnalyzer>(&refusing));

    EXPECT_EQ(analyzer.AnalyzeUrl(PhishingUrl), StartFailure);

    EXPECT_THAT(m_session.Heard(), ElementsAre("pending 0", "pending 1"));
    EXPECT_EQ(m_session.References(), 0);
    EXPECT_THAT(m_road.Traces(oxa::trace_level::Error),
                Contains("m_pnxUrlAnalyzer->StartAnalysis failed:  result code: 0x80000045"));
    m_analyzer.reset();
}

// Answers come one by one: a batch is refused, tells the session nothing, and the request still
// ends with its own answer.
TEST_F(CloudUrlAnalyzerTest, ABatchOfAnswersIsRefused)
{
    ScriptedCloudAnalyzer batching([](reputation::IResponseNotifier& listener) {
        oxa::types::vector_t<reputation::Response> batch;
        batch.push_back(Answer(reputation::Verdict::Bad, {reputation::ThreatType::Phishing}));
        EXPECT_EQ(listener.OnBatchResponseReceived(batch), oxa::result::NotImplemented);
        EXPECT_EQ(listener.OnResponseReceived(Answer(reputation::Verdict::Good)), oxa::result::Ok);
    });
    auto& analyzer = Analyzer(oxa::objptr_t<IPnxUrlAnalyzer>(&batching));

    EXPECT_EQ(analyzer.AnalyzeUrl(PhishingUrl), oxa::result::Ok);

    EXPECT_THAT(m_session.Heard(), ElementsAre("pending 0", std::string("done ") + PhishingUrl + " 0", "pending 1"));
    m_analyzer.reset();
}

TEST_F(CloudUrlAnalyzerTest, AListenerThatCannotBeMadeTakesItsCountBack)
{
    auto& analyzer = Analyzer(m_provider.Full());
    m_road.core.allocator.FailRequest(1);

    EXPECT_EQ(analyzer.AnalyzeUrl(PhishingUrl), oxa::result::UnspecifiedError);

    EXPECT_THAT(m_session.Heard(), ElementsAre("pending 0", "pending 1"));
    EXPECT_EQ(m_session.References(), 0);
    EXPECT_EQ(m_road.cloud.Lookups(), 0U);
}

TEST_F(CloudUrlAnalyzerTest, AnEmptyUrlChangesNothing)
{
    auto& analyzer = Analyzer(m_provider.Full());
    EXPECT_EQ(analyzer.AnalyzeUrl(nullptr), oxa::result::UnspecifiedError);
    EXPECT_EQ(analyzer.AnalyzeUrl(""), oxa::result::UnspecifiedError);
    EXPECT_THAT(m_session.Heard(), IsEmpty());
    EXPECT_THAT(m_road.Traces(oxa::trace_level::Error), Contains("CloudUrlAnalyzer::AnalyzeUrlurl is null or empty"));
}

TEST_F(CloudUrlAnalyzerTest, NeedsItsSession)
{
    try {
        const CloudUrlAnalyzer analyzer(Locator(), m_provider.Full(), nullptr);
        ADD_FAILURE() << "made without a session";
    } catch (const std::invalid_argument& failure) {
        EXPECT_STREQ(failure.what(), "cloudListenerRawPtr is null");
    }
}

TEST_F(CloudUrlAnalyzerTest, GoingCancelsWhatIsPendingAndTellsTheSessionNothingMore)
{
    m_road.cloud.Hold(true);
    auto& analyzer = Analyzer(m_provider.Full());
    ASSERT_EQ(analyzer.AnalyzeUrl(PhishingUrl), oxa::result::Ok);
    ASSERT_EQ(analyzer.AnalyzeUrl(GoodUrl), oxa::result::Ok);

    m_analyzer.reset();
    m_road.Settle();

    EXPECT_EQ(m_road.cloud.Cancelled(), 2U);
    EXPECT_THAT(m_session.Heard(), ElementsAre("pending 0"));
    EXPECT_EQ(m_session.References(), 0);
}

// A session as the mail session is: reference counted, owning its analyzer, gone with its last
// reference.
class OwningSession final : public ICloudUrlAnalyzerListener
{
public:
    OwningSession(oxa::IServiceLocator* locator, oxa::objptr_t<IPnxUrlAnalyzer> cloud, std::atomic<bool>& gone)
        : m_analyzer(locator, std::move(cloud), this), m_gone(gone)
    {}

    std::uint32_t AddRef() noexcept override
    {
        return ++m_references;
    }
    std::uint32_t Release() noexcept override
    {
        const std::uint32_t references = --m_references;
        if (references == 0) {
            delete this;
        }
        return references;
    }
    oxa::result_t QueryInterface(oxa::iid_t /*iid*/, void** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NoInterface;
    }
    void AnalyzingUrlDone(const AnalyzedUrl& /*analyzed*/) noexcept override
    {}
    void PendingStateChanged(std::uint8_t /*finished*/) noexcept override
    {}
    void NoRequestPending() noexcept override
    {}

    CloudUrlAnalyzer& Analyzer()
    {
        return m_analyzer;
    }

private:
    ~OwningSession()
    {
        m_gone = true;
    }

    std::atomic<std::uint32_t> m_references{1};
    CloudUrlAnalyzer m_analyzer;
    std::atomic<bool>& m_gone;
};

TEST_F(CloudUrlAnalyzerTest, ASessionThatLetGoIsKeptUntilTheLastAnswerAndGoesInsideIt)
{
    m_road.cloud.Hold(true);
    std::atomic<bool> gone{false};
    auto* session = new OwningSession(Locator(), m_provider.Full(), gone);
    ASSERT_EQ(session->Analyzer().AnalyzeUrl(PhishingUrl), oxa::result::Ok);
    ASSERT_EQ(session->Analyzer().AnalyzeUrl(GoodUrl), oxa::result::Ok);

    session->Release();
    EXPECT_FALSE(gone);

    m_road.Settle();
    EXPECT_TRUE(gone);
}

// Each answer comes on the cloud's thread while the session starts the next request, so that the
// last request's end and the next one's start meet: the pending state the session hears still
// alternates, and the last thing it hears is that none is pending, after every answer.
TEST_F(CloudUrlAnalyzerTest, ThePendingStateFollowsTheCountWhileAnswersRaceTheStarts)
{
    constexpr std::size_t Urls = 300;
    auto& analyzer = Analyzer(m_provider.Full());
    for (std::size_t index = 0; index < Urls; ++index) {
        // A new path each time, so that the cache never has the answer before the start.
        const std::string url = std::string(PhishingUrl) + std::to_string(index);
        ASSERT_EQ(analyzer.AnalyzeUrl(url.c_str()), oxa::result::Ok);
        // The session has heard the answer; the count is being taken down on the cloud's thread.
        while (m_session.Done() <= index) {
            std::this_thread::yield();
        }
    }
    m_road.Settle();

    std::size_t done = 0;
    std::string lastState = "pending 1";
    for (const auto& heard : m_session.Heard()) {
        if (heard.starts_with("done ")) {
            ++done;
            EXPECT_EQ(lastState, "pending 0") << "an answer while none is pending";
            continue;
        }
        EXPECT_NE(heard, lastState) << "the pending state did not alternate";
        lastState = heard;
    }
    EXPECT_EQ(done, Urls);
    EXPECT_EQ(lastState, "pending 1");
    EXPECT_EQ(m_session.References(), 0);
}

} // namespace
