// The sessions of web pages as the response filter creates and feeds them through the facade:
// which analyzer decides in each protection mode and when, how the cloud is polled while the body
// passes, silent heuristic verdicts, approval, charset conversion, statistics records, the verdict
// announced when the session goes, and late cloud answers.
#include "app_core/url_text_normalizer.h"
#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer_provider.h"
#include "facade_desktop/anti_phishing_facade/dummies/facade_dummies.h"
#include "facade_desktop/anti_phishing_facade/sessions/anti_phishing_session_facade.h"
#include "facade_desktop/anti_phishing_facade/sessions/http_session_proxy.h"
#include "facade_desktop/anti_phishing_facade/statistics/pnx_statistics_aggregator_provider.h"
#include "internal/helpers/process_info/application_info_provider.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "session_test_fixture.h"
#include "session_test_host.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing_facade/sessions.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace wz::tests {
namespace {

using anti_phishing::TemporaryWhiteUrlEntry;
using anti_phishing_facade::HttpResponseDescription;
using anti_phishing_facade::IHttpSession;
using anti_phishing_facade::IHttpSessionFactory;
using anti_phishing_facade::IMailSessionFactory;
using anti_phishing_facade::PlainUrlAnalyzerSettings;
using anti_phishing_facade::VerdictDetails;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The modes look like bits, since 1 | 2 is 3, but must not be read as such: ModeWithoutAnalysis
// expects 5, 6 and 7 to ask neither the engine nor the cloud.
constexpr std::uint32_t DatabaseOnly = 0;
constexpr std::uint32_t DatabaseHeuristic = 1;
constexpr std::uint32_t DatabaseCloud = 2;
constexpr std::uint32_t DatabaseCloudHeuristic = 3;
// Levels matter where the engine is asked: 2 and 3 pass there and 4 is refused. Without heuristics
// even 0 is accepted.
constexpr std::uint32_t ValidLevel = 2;

constexpr const char* Referer = "http://referer.example.net/page";
constexpr const char* HostIp = "192.0.2.7";
constexpr const char* EngineTarget = "bank.example.com";

// A full description makes the statistics records possible: without one nothing is posted. The
// charset parameter decides whether the session converts the body.
HttpResponseDescription Description(const char* charset = "utf-8")
{
    HttpResponseDescription description;
    description.referer = oxa::string8_t(Referer);
    description.charset = oxa::string8_t(charset);
    description.hostIp = oxa::string8_t(HostIp);
    description.addressKind = 1;
    // The records' application data, such as file size and name, is found by this process ID; the
    // description itself carries neither.
    description.processId = ClientProcess;
    return description;
}

Verdict VerdictOf(IHttpSession& session)
{
    // Starts with a value that no test expects, so a session that answers Ok without filling the
    // verdict is noticed.
    Verdict verdict{7, DetectSource::Cloud};
    EXPECT_EQ(session.GetVerdict(&verdict), oxa::result::Ok);
    return verdict;
}

// Whether the session wants more of the body.
bool Append(IHttpSession& session, std::string_view bytes)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data()); // NOLINT: the body's bytes
    const heuristic::ByteRange chunk{begin, begin + bytes.size()};
    // Starts as neither 0 nor 1. If the session left it untouched it would read as "wants more",
    // and the tests that expect a finished session would fail.
    std::uint8_t needMoreData = 7;
    EXPECT_EQ(session.AppendDataWithAnswer(&chunk, &needMoreData), oxa::result::Ok);
    return needMoreData != 0;
}

// Tests create a session through the facade, feed it, and let it go, mostly in an inner scope.
// What the host, the approver and the missed-detection probe recorded is then compared. Held cloud
// answers and scripted engine answers are set up beforehand, so that the moment of each answer is
// under the test's control.
class HttpSessionTest : public SessionTest
{
protected:
    // A session with the test's approver and missed-detection probe.
    oxa::objptr_t<IHttpSession> Create(const char* url, std::uint32_t mode, const HttpResponseDescription* description,
                                       std::uint32_t level = ValidLevel)
    {
        oxa::objptr_t<IHttpSession> session;
        const PlainUrlAnalyzerSettings settings = SessionSettings(mode);
        // An ASSERT cannot stand in a function that returns a value, so a failed creation is
        // reported here and an empty pointer is returned.
        EXPECT_EQ(FacadeAs<IHttpSessionFactory>()->CreateHttpSessionWithApprover(
                      url, level, description, &settings, &m_missed, &m_approver, session.Receive()),
                  oxa::result::Ok);
        return session;
    }
    oxa::objptr_t<IHttpSession> Create(const char* url, std::uint32_t mode)
    {
        // The usual case, a page with a full UTF-8 description. Tests about a missing description,
        // another charset or headers use the longer overload.
        return Create(url, mode, &m_description);
    }

    // The verdict that the session announced when it went.
    std::vector<HttpVerdictEvent> Announced() const
    {
        // A session that still lives has not announced anything, so this is read after the scope
        // that held the session has closed.
        return m_host.events.http.All();
    }

    // Being a member, it outlives the sessions that the test bodies hold, and so does the pointer
    // to it that is handed to the facade.
    const HttpResponseDescription m_description = Description();
};

// Modes without cloud and heuristics decide at creation, even where the facade picked a cloud
// analyzer (4 to 6): the session asks nothing more.
class ModeWithoutAnalysis : public HttpSessionTest, public ::testing::WithParamInterface<std::uint32_t>
{};

TEST_P(ModeWithoutAnalysis, DecidesNothingAtCreation)
{
    {
        // The cloud would call this URL phishing, so a mode that did ask it would show up in the
        // verdict as well as in the list of posted requests.
        const auto session = Create(CloudPhishingUrl, GetParam());
        EXPECT_EQ(VerdictOf(*session), NotDetected);
        // The verdict is already final, so the first chunk is told that no more of the body is
        // wanted.
        EXPECT_FALSE(Append(*session, "<html>"));
        EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
        EXPECT_EQ(VerdictOf(*session), NotDetected);
    }
    EXPECT_THAT(TracesStartingWith(oxa::trace_level::Info, "HttpSessionProxy::Init: not detected"),
                ElementsAre("HttpSessionProxy::Init: not detected due to both cloud and heuristic was disabled"));
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
    EXPECT_EQ(m_host.engine.Sessions(), 0U);
    EXPECT_THAT(Announced(), ElementsAre(HttpVerdictEvent{CloudPhishingUrl, NotDetected, ""}));
}

// 0 is the plain database mode, 4 to 6 are those with a cloud analyzer picked by the facade, and 7
// and 100 lie beyond them. An unknown mode is not an error: it ends as not detected, like mode 0.
INSTANTIATE_TEST_SUITE_P(Modes, ModeWithoutAnalysis, ::testing::Values(0U, 4U, 5U, 6U, 7U, 100U));

TEST_F(HttpSessionTest, ModeWithoutHeuristicsNeverChecksTheProtectionLevel)
{
    oxa::objptr_t<IHttpSession> session;
    const PlainUrlAnalyzerSettings settings = SessionSettings(DatabaseOnly);
    // Level 0 and no description. The same call with heuristics and a level out of range fails,
    // see ProtectionLevelIsCheckedWhereTheEngineIsAsked.
    EXPECT_EQ(
        FacadeAs<IHttpSessionFactory>()->CreateHttpSession(GoodUrl, 0, nullptr, &settings, nullptr, session.Receive()),
        oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), NotDetected);
}

TEST_F(HttpSessionTest, WhiteListedUrlIsFinalWithTheSourceItWasListedWith)
{
    // The URL is one that the cloud calls phishing, so the test also shows that the list goes
    // first. The entry's source becomes the verdict's: listed with Cloud, the page ends as
    // CloudClean and not as NotDetected.
    m_host.whiteList.Add(oxa::string8_t(CloudPhishingUrl), TemporaryWhiteUrlEntry{DetectSource::Cloud, {}});
    {
        const auto session = Create(CloudPhishingUrl, DatabaseCloudHeuristic);
        EXPECT_EQ(VerdictOf(*session), CloudClean);
        EXPECT_FALSE(Append(*session, "phishing text"));
        EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
    }
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
    // With heuristics on, an engine session exists even for a listed URL, but the chunk above
    // never reaches it.
    EXPECT_THAT(m_host.engine.LastSession()->Read(&EngineSessionLog::chunks), IsEmpty());
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Info),
                ::testing::Contains(std::string("HttpSessionProxy::Init. White(userlist): ") + CloudPhishingUrl));
    EXPECT_THAT(Announced(), ElementsAre(HttpVerdictEvent{CloudPhishingUrl, CloudClean, ""}));
}

TEST_F(HttpSessionTest, WhiteListThatFailsFailsTheCreation)
{
    // The list's own code is not handed on: the creation answers FailedPrecondition and leaves the
    // caller's pointer empty. A list that cannot be read is thus not taken for one without the
    // URL.
    m_host.whiteList.Fail(HostFailure);
    oxa::objptr_t<IHttpSession> session;
    const PlainUrlAnalyzerSettings settings = SessionSettings(DatabaseCloud);
    EXPECT_EQ(FacadeAs<IHttpSessionFactory>()->CreateHttpSession(GoodUrl, ValidLevel, &m_description, &settings,
                                                                 nullptr, session.Receive()),
              FailedPrecondition);
    EXPECT_FALSE(session);
}

TEST_F(HttpSessionTest, NeverAsksTheDatabaseItself)
{
    // Through the facade even the black URL ends as not detected, and the database gets no
    // question and no record. Sessions that do ask it are tested by SessionWithTheRealDatabase,
    // which hands the analyzer over itself.
    for (const char* url : {DatabaseBlackUrl, DatabaseWhiteUrl}) {
        const auto session = Create(url, DatabaseHeuristic);
        EXPECT_TRUE(Append(*session, "<html>"));
        EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
        EXPECT_EQ(VerdictOf(*session), NotDetected) << url;
    }
    EXPECT_THAT(m_host.database.Asked(), IsEmpty());
    EXPECT_THAT(m_host.statistics.Deterministic(), IsEmpty());
}

// cloudRecords is the number of cloud statistics records expected: 1 for a phishing entry of the
// cache, 0 for a clean one.
struct CacheCase
{
    std::uint32_t mode;
    const char* url;
    Verdict verdict;
    std::size_t cloudRecords;
};

class CacheAnswer : public HttpSessionTest, public ::testing::WithParamInterface<CacheCase>
{};

// A cache answer decides at creation; only a phishing one, once approved, is posted.
TEST_P(CacheAnswer, IsFinalAtCreation)
{
    const auto& [mode, url, verdict, cloudRecords] = GetParam();
    {
        // Both URLs have a cache entry, so the verdict stands before any byte of the body and no
        // request goes to the cloud.
        const auto session = Create(url, mode);
        EXPECT_EQ(VerdictOf(*session), verdict);
        EXPECT_FALSE(Append(*session, "<html>"));
    }
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
    EXPECT_THAT(m_host.statistics.Cloud(), SizeIs(cloudRecords));
    EXPECT_THAT(Announced(), ElementsAre(HttpVerdictEvent{url, verdict, ""}));
    // The session itself took the phishing answer, so there is nothing for the late-detection
    // report to send.
    EXPECT_EQ(m_missed.Sent(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, CacheAnswer,
                         ::testing::Values(CacheCase{DatabaseCloud, CachedPhishingUrl, CloudPhishing, 1},
                                           CacheCase{DatabaseCloudHeuristic, CachedPhishingUrl, CloudPhishing, 1},
                                           CacheCase{DatabaseCloud, GoodUrl, CloudClean, 0},
                                           CacheCase{DatabaseCloudHeuristic, GoodUrl, CloudClean, 0}));

TEST_F(HttpSessionTest, CloudPhishingRecordDescribesThePage)
{
    // The record is posted while the session is being created, so the session can go at once
    // without a chunk or an end of data.
    Create(CachedPhishingUrl, DatabaseCloud).Reset();
    const auto records = m_host.statistics.Cloud();
    ASSERT_THAT(records, SizeIs(1));
    const auto& record = records[0];
    EXPECT_EQ(Text(record.url), CachedPhishingUrl);
    EXPECT_EQ(Text(record.referer), Referer);
    EXPECT_EQ(Text(record.hostIp), HostIp);
    EXPECT_EQ(record.client, 2);
    EXPECT_EQ(record.dbStamp, DatabaseStamp);
    // These two come from the client process named in the description, unlike the referer and the
    // host address, which are copied from the description's text.
    EXPECT_EQ(record.application.fileSize, ClientFileSize);
    EXPECT_EQ(Text(record.application.fileName), u"mail.exe");
}

// The verdict is what the session holds once the cloud's answer is in. An answer that knows
// nothing about the URL gives NotDetected.
struct CloudCase
{
    const char* url;
    Verdict verdict;
};

class CloudAnswer : public HttpSessionTest, public ::testing::WithParamInterface<CloudCase>
{};

// A cache miss sends the URL to the cloud, whose answer the body's chunks poll for.
TEST_P(CloudAnswer, IsPolledByTheBody)
{
    const auto& [url, verdict] = GetParam();
    m_host.cloud.Hold(true);
    {
        const auto session = Create(url, DatabaseCloud);
        EXPECT_THAT(m_host.cloud.Posted(), SizeIs(1));
        EXPECT_TRUE(Append(*session, "<html>"));
        EXPECT_TRUE(Append(*session, "<body>"));
        // Asking early answers NotDetected but fixes nothing, otherwise the phishing answer below
        // could no longer change the verdict.
        EXPECT_EQ(VerdictOf(*session), NotDetected);
        ASSERT_TRUE(m_host.cloud.AnswerOldest());
        // This chunk picks the answer up and ends the session's interest in the body. That holds
        // for UnknownUrl too: an answer without a rating is still an answer, and polling stops.
        EXPECT_FALSE(Append(*session, "</body>"));
        EXPECT_EQ(VerdictOf(*session), verdict);
        // The end of the body after a final verdict is accepted and leaves the verdict as it was.
        EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
        EXPECT_EQ(VerdictOf(*session), verdict);
    }
    EXPECT_THAT(m_host.statistics.Cloud(), SizeIs(verdict == CloudPhishing ? 1 : 0));
    EXPECT_THAT(Announced(), ElementsAre(HttpVerdictEvent{url, verdict, ""}));
    // The session took the phishing answer over: it is not reported again.
    EXPECT_EQ(m_missed.Sent(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloudAnswer,
                         ::testing::Values(CloudCase{CloudPhishingUrl, CloudPhishing},
                                           CloudCase{CloudGoodUrl, CloudClean}, CloudCase{UnknownUrl, NotDetected}));

TEST_F(HttpSessionTest, EndOfBodyWithoutCloudAnswerIsCleanAndALatePhishingAnswerIsMissed)
{
    m_host.cloud.Hold(true);
    {
        const auto session = Create(CloudPhishingUrl, DatabaseCloud);
        EXPECT_TRUE(Append(*session, "<html>"));
        // The session does not wait for the cloud: with the request still open, the end of the
        // body fixes NotDetected and the page passes.
        EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
        EXPECT_EQ(VerdictOf(*session), NotDetected);
    }
    EXPECT_THAT(Announced(), ElementsAre(HttpVerdictEvent{CloudPhishingUrl, NotDetected, ""}));
    EXPECT_EQ(m_missed.Sent(), 0U);
    // The session is gone by now, but its request is not. The answer is phishing for a page that
    // was let through, so it goes to the missed-detection report, once.
    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    EXPECT_EQ(m_missed.Sent(), 1U);
}

TEST_F(HttpSessionTest, UnknownCacheAnswerSendsNoRequestAndTheFirstChunkDecides)
{
    // The cache knows the URL but has no rating for it. That saves the request but, unlike a good
    // or bad entry, does not decide at creation.
    m_host.cache.Add(UnknownUrl, UrlEntry(webnetstat::rating_color::NoData));
    {
        const auto session = Create(UnknownUrl, DatabaseCloud);
        EXPECT_EQ(VerdictOf(*session), NotDetected);
        // With no request to wait for, the first chunk ends the session with NotDetected.
        EXPECT_FALSE(Append(*session, "<html>"));
    }
    {
        const auto session = Create(UnknownUrl, DatabaseCloud);
        // The same without any chunk: the end of the body decides. Each of the two sessions
        // announces its own event.
        EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
    }
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
    EXPECT_THAT(Announced(), ElementsAre(HttpVerdictEvent{UnknownUrl, NotDetected, ""},
                                         HttpVerdictEvent{UnknownUrl, NotDetected, ""}));
}

// Of the listed combinations, only a silent detection with acceptSilent 0 ends as NotDetected. A
// detection that is not silent blocks whatever the setting.
struct HeuristicCase
{
    std::uint32_t mode;
    std::uint8_t silent;
    std::uint8_t acceptSilent;
    Verdict verdict;
};

class HttpHeuristicVerdict : public HttpSessionTest, public ::testing::WithParamInterface<HeuristicCase>
{};

// The engine decides at the end of the body; a silent detection counts only where the settings
// accept silent verdicts, and is posted either way.
TEST_P(HttpHeuristicVerdict, DecidesAtTheEndOfTheBody)
{
    const auto& [mode, silent, acceptSilent, verdict] = GetParam();
    m_host.settings.AcceptSilentVerdicts(acceptSilent);
    m_host.engine.Answer(EngineDetection(silent, EngineTarget));
    {
        const auto session = Create(UnknownUrl, mode);
        EXPECT_TRUE(Append(*session, "<html>"));
        // The engine's detection has been there since creation, yet the chunk above still asked
        // for more. It becomes final here, and the chunk after it is refused.
        EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
        EXPECT_EQ(VerdictOf(*session), verdict);
        EXPECT_FALSE(Append(*session, "more"));
    }
    const auto records = m_host.statistics.HttpHeuristic();
    // One record in every case, also where the silent detection was not accepted and the page
    // passed. The record's silent flag tells the two apart.
    ASSERT_THAT(records, SizeIs(1));
    EXPECT_EQ(Text(records[0].url), UnknownUrl);
    EXPECT_EQ(Text(records[0].referer), Referer);
    EXPECT_EQ(Text(records[0].hostIp), HostIp);
    EXPECT_EQ(Text(records[0].target), EngineTarget);
    EXPECT_EQ(records[0].silent, silent != 0);
    EXPECT_EQ(records[0].confidence, 90);
    EXPECT_DOUBLE_EQ(records[0].weight, 0.75);
    EXPECT_EQ(records[0].dbStamp, 0x01DB000000000002U);
    EXPECT_EQ(records[0].application.fileSize, ClientFileSize);
    // The announcement names a target only for a page that was blocked. With silent 1 and
    // acceptSilent 0 it is empty, although the record above carries EngineTarget.
    const std::string target = verdict == HeuristicPhishing ? EngineTarget : "";
    EXPECT_THAT(Announced(), ElementsAre(HttpVerdictEvent{UnknownUrl, verdict, target}));
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpHeuristicVerdict,
                         ::testing::Values(HeuristicCase{DatabaseHeuristic, 0, 0, HeuristicPhishing},
                                           HeuristicCase{DatabaseCloudHeuristic, 0, 0, HeuristicPhishing},
                                           HeuristicCase{DatabaseHeuristic, 1, 0, NotDetected},
                                           HeuristicCase{DatabaseCloudHeuristic, 1, 0, NotDetected},
                                           HeuristicCase{DatabaseHeuristic, 1, 1, HeuristicPhishing},
                                           HeuristicCase{DatabaseCloudHeuristic, 1, 1, HeuristicPhishing}));

TEST_F(HttpSessionTest, SilentHeuristicVerdictGoesOnToTheCloudAnswer)
{
    m_host.engine.Answer(EngineDetection(1));
    m_host.cloud.Hold(true);
    // The cloud's answer comes after the only chunk, so no chunk can pick it up. EndOfData has to:
    // it asks the engine, passes over the silent detection and then takes the cloud's answer. Both
    // sources post their record.
    const auto session = Create(CloudPhishingUrl, DatabaseCloudHeuristic);
    EXPECT_TRUE(Append(*session, "<html>"));
    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), CloudPhishing);
    EXPECT_THAT(m_host.statistics.HttpHeuristic(), SizeIs(1));
    EXPECT_THAT(m_host.statistics.Cloud(), SizeIs(1));
}

TEST_F(HttpSessionTest, HeuristicDetectionDropsALateCloudAnswer)
{
    m_host.engine.Answer(EngineDetection(0));
    m_host.cloud.Hold(true);
    {
        const auto session = Create(CloudPhishingUrl, DatabaseCloudHeuristic);
        EXPECT_TRUE(Append(*session, "<html>"));
        EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
        EXPECT_EQ(VerdictOf(*session), HeuristicPhishing);
    }
    // The same late phishing answer that counts as missed after a clean end is dropped here, since
    // the page was already blocked by the engine.
    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    EXPECT_EQ(m_missed.Sent(), 0U);
}

TEST_F(HttpSessionTest, VerdictBeforeTheEndReportsWithoutDeciding)
{
    m_host.engine.Answer(EngineDetection(0));
    m_host.cloud.Hold(true);
    const auto session = Create(CloudPhishingUrl, DatabaseCloudHeuristic);
    EXPECT_TRUE(Append(*session, "<html>"));
    // GetVerdict before the end asks the engine and reports what it finds. The approver is not
    // asked and no final verdict is stored: that is left to EndOfData.
    EXPECT_EQ(VerdictOf(*session), HeuristicPhishing);
    EXPECT_THAT(m_approver.Asked(), IsEmpty());
    EXPECT_THAT(TracesStartingWith(oxa::trace_level::Info, "HttpSessionProxy: final verdict set"), IsEmpty());

    // Without the cloud the cache's phishing entry is not asked.
    m_host.engine.Answer({});
    const auto undecided = Create(CachedPhishingUrl, DatabaseHeuristic);
    EXPECT_EQ(VerdictOf(*undecided), NotDetected);
}

TEST_F(HttpSessionTest, VerdictBeforeTheEndReportsTheCloudCache)
{
    m_host.cloud.Hold(true);
    const auto session = Create(CloudPhishingUrl, DatabaseCloudHeuristic);
    EXPECT_EQ(VerdictOf(*session), NotDetected);
    // The entry appears after creation, while the session's own request is still held. GetVerdict
    // looks into the cache each time it is asked, so its second answer differs from the first.
    m_host.cache.Add(CloudPhishingUrl, UrlEntry(webnetstat::rating_color::Bad, false, true));
    EXPECT_EQ(VerdictOf(*session), CloudPhishing);
    // The end of the body goes by the session's own request, which has no answer yet, and not by
    // the cache. The final verdict is therefore NotDetected, although GetVerdict had just reported
    // phishing.
    EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), NotDetected);
}

TEST_F(HttpSessionTest, DetailsCarryBothPartsAlways)
{
    m_host.engine.Answer(EngineDetection(1, EngineTarget));
    const auto session = Create(UnknownUrl, DatabaseHeuristic);
    VerdictDetails details;
    ASSERT_EQ(session->GetVerdictDetails(&details), oxa::result::Ok);
    ASSERT_TRUE(details.databaseRecord.has_value());
    // The database part is present but empty in sessions made by the facade, so presence alone
    // does not mean that a record was found.
    EXPECT_EQ(details.databaseRecord.value, DatabaseRecordInfo{});
    ASSERT_TRUE(details.heuristic.has_value());
    EXPECT_EQ(Text(details.heuristic.value.target), EngineTarget);

    const auto withoutEngine = Create(UnknownUrl, DatabaseCloud);
    // The same details object is used again, so the engine's target from the first session must be
    // overwritten. Without heuristics the part is present with default values.
    ASSERT_EQ(withoutEngine->GetVerdictDetails(&details), oxa::result::Ok);
    EXPECT_TRUE(details.databaseRecord.has_value());
    ASSERT_TRUE(details.heuristic.has_value());
    EXPECT_EQ(details.heuristic.value, HeuristicVerdictInfo{});
}

// `stored` is the verdict left after the refusal, and `target` is what both the approver and the
// announcement must carry.
struct RefusalCase
{
    const char* url;
    std::uint32_t mode;
    EngineVerdict engine;
    Verdict stored;
    std::string target;
};

class RefusedApproval : public HttpSessionTest, public ::testing::WithParamInterface<RefusalCase>
{};

// A refused detection loses its detected flag only: the source and the target stay.
TEST_P(RefusedApproval, KeepsSourceAndTarget)
{
    const auto& [url, mode, engine, stored, target] = GetParam();
    m_approver.Approve(0);
    m_host.engine.Answer(engine);
    {
        const auto session = Create(url, mode);
        // The answer is not checked because it differs by case: the heuristic session wants more,
        // while the cached one was decided at creation.
        Append(*session, "<html>");
        EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
        EXPECT_EQ(VerdictOf(*session), stored);
    }
    EXPECT_THAT(Announced(), ElementsAre(HttpVerdictEvent{url, stored, target}));
    const auto asked = m_approver.Asked();
    // Asked once per session: neither the end of the body nor GetVerdict repeats the question
    // after a refusal.
    ASSERT_THAT(asked, SizeIs(1));
    EXPECT_EQ(asked[0].source, stored.source);
    EXPECT_EQ(asked[0].processId, ClientProcess);
    EXPECT_EQ(asked[0].referer, u"http://referer.example.net/page");
    // Widens the target character by character, which is correct for ASCII only, as the targets in
    // these cases are.
    EXPECT_EQ(asked[0].attackTargetUrl, std::u16string(target.begin(), target.end()));
}

// The engine's detection is refused at the end of the body, the cache's at creation. CloudPhishing
// without its detected flag equals CloudClean, hence that value in the second case.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedApproval,
                         ::testing::Values(RefusalCase{UnknownUrl, DatabaseHeuristic, EngineDetection(0, EngineTarget),
                                                       Verdict{0, DetectSource::Heuristic}, EngineTarget},
                                           RefusalCase{CachedPhishingUrl, DatabaseCloud, {}, CloudClean, ""}));

TEST_F(HttpSessionTest, ApproverThatFailsLeavesTheDetectionStanding)
{
    m_approver.Fail(HostFailure);
    // The approver both fails and says no. The failure decides: the answer of a failed call is not
    // used, and the page stays blocked.
    m_approver.Approve(0);
    const auto session = Create(CachedPhishingUrl, DatabaseCloud);
    EXPECT_EQ(VerdictOf(*session), CloudPhishing);
    EXPECT_THAT(m_approver.Asked(), SizeIs(1));
}

TEST_F(HttpSessionTest, BytesThatAreNoUtf8ReachTheApproverAsReplacementCharacters)
{
    HttpResponseDescription description = Description();
    // A lone C3 starts a sequence that never continues, the FF in the target occurs nowhere in
    // UTF-8, and the E9 at the end of the URL lacks its two following bytes. Each becomes one
    // U+FFFD, and the text around it is kept.
    description.referer = oxa::string8_t("http://referer.example.net/\xC3");
    m_host.engine.Answer(EngineDetection(0, "bank\xFF.example"));
    const std::string url = "http://unknown.example.net/caf\xE9";
    {
        const auto session = Create(url.c_str(), DatabaseHeuristic, &description);
        EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
        // Malformed text costs neither the detection nor the question to the approver.
        EXPECT_EQ(VerdictOf(*session), HeuristicPhishing);
    }
    const auto asked = m_approver.Asked();
    ASSERT_THAT(asked, SizeIs(1));
    EXPECT_EQ(asked[0].url, u"http://unknown.example.net/caf\uFFFD");
    EXPECT_EQ(asked[0].referer, u"http://referer.example.net/\uFFFD");
    EXPECT_EQ(asked[0].attackTargetUrl, u"bank\uFFFD.example");
}

TEST_F(HttpSessionTest, WithoutDescriptionApprovalKnowsNoClientAndNothingIsPosted)
{
    m_host.engine.Answer(EngineDetection(0));
    {
        // One detection from the cache and one from the engine, both without a description. The
        // approver is still asked for each, with process ID 0 and an empty referer.
        const auto session = Create(CachedPhishingUrl, DatabaseCloud, nullptr);
        EXPECT_EQ(VerdictOf(*session), CloudPhishing);
        const auto heuristicSession = Create(UnknownUrl, DatabaseHeuristic, nullptr);
        EXPECT_EQ(heuristicSession->EndOfData(), oxa::result::Ok);
        EXPECT_EQ(VerdictOf(*heuristicSession), HeuristicPhishing);
    }
    const auto asked = m_approver.Asked();
    ASSERT_THAT(asked, SizeIs(2));
    for (const auto& request : asked) {
        EXPECT_EQ(request.processId, 0U);
        EXPECT_EQ(request.referer, u"");
    }
    // A detection without a description blocks the page but leaves no record, whichever source it
    // came from.
    EXPECT_THAT(m_host.statistics.Cloud(), IsEmpty());
    EXPECT_THAT(m_host.statistics.HttpHeuristic(), IsEmpty());
}

// `engineGot` lists what the engine must receive, one entry per chunk: conversion neither joins
// nor splits chunks.
struct CharsetCase
{
    const char* charset;
    std::vector<std::string> chunks;
    std::vector<std::string> engineGot;
};

class Charset : public HttpSessionTest, public ::testing::WithParamInterface<CharsetCase>
{};

// Each chunk of a body in another charset than UTF-8 is converted by itself.
TEST_P(Charset, ConvertsEachChunkForTheEngine)
{
    const auto& [charset, chunks, engineGot] = GetParam();
    const HttpResponseDescription description = Description(charset);
    const auto session = Create(UnknownUrl, DatabaseHeuristic, &description);
    for (const auto& chunk : chunks) {
        EXPECT_TRUE(Append(*session, chunk));
    }
    // In the first case CF F0 becomes D0 9F D1 80 and the next chunk, E8, becomes D0 B8, six bytes
    // in two pieces.
    EXPECT_EQ(m_host.engine.LastSession()->Read(&EngineSessionLog::chunks), engineGot);
}

// UTF-8 is recognised in either case, and an empty charset counts as UTF-8. Those bodies go
// through byte for byte, even where they are not valid UTF-8, such as the single CF.
INSTANTIATE_TEST_SUITE_P(
    Cases, Charset,
    ::testing::Values(CharsetCase{"windows-1251", {"\xCF\xF0", "\xE8"}, {"\xD0\x9F\xD1\x80", "\xD0\xB8"}},
                      CharsetCase{"UTF-8", {"\xCF\xF0"}, {"\xCF\xF0"}}, CharsetCase{"utf-8", {"\xCF"}, {"\xCF"}},
                      CharsetCase{"", {"\xCF\xF0"}, {"\xCF\xF0"}}));

TEST_F(HttpSessionTest, WithoutDescriptionNothingIsConverted)
{
    const auto session = Create(UnknownUrl, DatabaseHeuristic, nullptr);
    // A missing description is treated like an empty charset: the bytes reach the engine as they
    // came.
    EXPECT_TRUE(Append(*session, "\xCF\xF0"));
    EXPECT_THAT(m_host.engine.LastSession()->Read(&EngineSessionLog::chunks), ElementsAre("\xCF\xF0"));
}

TEST_F(HttpSessionTest, ChunkThatCannotBeConvertedFailsAndReachesNoEngine)
{
    const HttpResponseDescription description = Description("no-such-charset");
    const auto session = Create(UnknownUrl, DatabaseHeuristic, &description);
    const heuristic::ByteRange chunk{reinterpret_cast<const std::uint8_t*>("ab"),      // NOLINT: the body's bytes
                                     reinterpret_cast<const std::uint8_t*>("ab") + 2}; // NOLINT: the body's bytes
    std::uint8_t needMoreData = 0;
    EXPECT_EQ(session->AppendDataWithAnswer(&chunk, &needMoreData), FailedPrecondition);
    // The flag started as 0, so the failing call did write it. The session remains undecided and
    // still wants the rest of the body; only this chunk is lost to the engine.
    EXPECT_EQ(needMoreData, 1);
    EXPECT_THAT(m_host.engine.LastSession()->Read(&EngineSessionLog::chunks), IsEmpty());
}

TEST_F(HttpSessionTest, EngineGetsTheLevelTheUrlAndTheHeaders)
{
    HttpResponseDescription description = Description();
    description.headers.push_back({oxa::string8_t("Content-Type"), oxa::string8_t("text/html")});
    // Level 3 differs from the 2 that the other tests use, so a level fixed somewhere on the way
    // to the engine would be noticed.
    const auto session = Create(UnknownUrl, DatabaseCloudHeuristic, &description, 3);
    const auto log = m_host.engine.LastSession();
    EXPECT_EQ(log->Read(&EngineSessionLog::level), 3U);
    EXPECT_EQ(log->Read(&EngineSessionLog::url), UnknownUrl);
    EXPECT_THAT(log->Read(&EngineSessionLog::headers),
                ElementsAre(std::pair<std::string, std::string>{"Content-Type", "text/html"}));
}

TEST_F(HttpSessionTest, StatisticsThatFailDoNotChangeTheVerdict)
{
    m_host.statistics.FailPosts(HostFailure);
    m_host.engine.Answer(EngineDetection(0));
    const auto cached = Create(CachedPhishingUrl, DatabaseCloud);
    EXPECT_EQ(VerdictOf(*cached), CloudPhishing);
    const auto heuristicSession = Create(UnknownUrl, DatabaseHeuristic);
    EXPECT_EQ(heuristicSession->EndOfData(), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*heuristicSession), HeuristicPhishing);
    // One error per failed post, one for the cloud record and one for the heuristic record. The
    // failures stay in the trace and do not reach the callers.
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Error), SizeIs(2));
}

TEST_F(HttpSessionTest, StatisticsOffPostsNothing)
{
    // The second argument, 2, switches the records off. With the default the same URL and mode
    // post one cloud record, as CacheAnswer shows.
    const PlainUrlAnalyzerSettings settings = SessionSettings(DatabaseCloud, 2);
    oxa::objptr_t<IHttpSession> session;
    ASSERT_EQ(FacadeAs<IHttpSessionFactory>()->CreateHttpSession(CachedPhishingUrl, ValidLevel, &m_description,
                                                                 &settings, nullptr, session.Receive()),
              oxa::result::Ok);
    // This session was made without an approver: the cached detection stands without anyone being
    // asked.
    EXPECT_EQ(VerdictOf(*session), CloudPhishing);
    EXPECT_THAT(m_host.statistics.Cloud(), IsEmpty());
}

TEST_F(HttpSessionTest, AnnouncementThatFailsIsTraced)
{
    // The event is sent while the last reference is released, where no caller can receive a code.
    // The failure is therefore traced as a warning, with the code in it.
    m_host.events.Refuse(HostFailure);
    Create(GoodUrl, DatabaseOnly).Reset();
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Warning),
                ElementsAre("anti_phishing_facade::HttpSessionProxy::FinalRelease: failed to pulse "
                            "OnHttpSessionVerdictProvided event, res = 0x8000006a"));
}

TEST_F(HttpSessionTest, NullArgumentsFailTheCall)
{
    const PlainUrlAnalyzerSettings settings = SessionSettings(DatabaseOnly);
    const auto factory = FacadeAs<IHttpSessionFactory>();
    oxa::objptr_t<IHttpSession> session;
    // The pointer that receives the session, the URL and the settings are required, and so is the
    // approver in the call that takes one. The description and the missed-detection report may be
    // null.
    EXPECT_EQ(factory->CreateHttpSession(GoodUrl, 0, nullptr, &settings, nullptr, nullptr), FailedPrecondition);
    EXPECT_EQ(factory->CreateHttpSession(nullptr, 0, nullptr, &settings, nullptr, session.Receive()),
              FailedPrecondition);
    EXPECT_EQ(factory->CreateHttpSession(GoodUrl, 0, nullptr, nullptr, nullptr, session.Receive()), FailedPrecondition);
    EXPECT_EQ(
        factory->CreateHttpSessionWithApprover(GoodUrl, 0, nullptr, &settings, nullptr, nullptr, session.Receive()),
        FailedPrecondition);
    EXPECT_FALSE(session);

    ASSERT_EQ(factory->CreateHttpSession(GoodUrl, 0, nullptr, &settings, nullptr, session.Receive()), oxa::result::Ok);
    // A plain copy of the pointer, without a reference of its own. A pointer that already holds
    // something is refused, since overwriting it would lose what it held.
    IHttpSession* filled = session.Get();
    EXPECT_EQ(factory->CreateHttpSession(GoodUrl, 0, nullptr, &settings, nullptr, &filled), FailedPrecondition);
    // A missing argument fails the call on a live session as well, even in this mode, where the
    // verdict was final at creation.
    EXPECT_EQ(session->AppendData(nullptr), FailedPrecondition);
    EXPECT_EQ(session->GetVerdict(nullptr), FailedPrecondition);
    EXPECT_EQ(session->GetVerdictDetails(nullptr), FailedPrecondition);
}

TEST_F(HttpSessionTest, ProtectionLevelIsCheckedWhereTheEngineIsAsked)
{
    const PlainUrlAnalyzerSettings settings = SessionSettings(DatabaseCloudHeuristic);
    oxa::objptr_t<IHttpSession> session;
    // GoodUrl has a clean cache entry that could decide the page, yet the creation fails: with
    // heuristics on, the level has to be valid whatever the cache knows. The check comes before
    // the engine is asked for a session.
    EXPECT_EQ(
        FacadeAs<IHttpSessionFactory>()->CreateHttpSession(GoodUrl, 4, nullptr, &settings, nullptr, session.Receive()),
        FailedPrecondition);
    EXPECT_FALSE(session);
    EXPECT_EQ(m_host.engine.Sessions(), 0U);
    // The engine refuses a session for no URL.
    EXPECT_TRUE(oxa::Failed(FacadeAs<IHttpSessionFactory>()->CreateHttpSession("", ValidLevel, nullptr, &settings,
                                                                               nullptr, session.Receive())));
}

TEST_F(HttpSessionTest, SessionAnswersOnlyItsOwnInterface)
{
    const auto session = Create(GoodUrl, DatabaseOnly);
    oxa::objptr_t<IHttpSession> same;
    // The ID 0 stands for the object itself and is answered like the session's own ID.
    EXPECT_EQ(session->QueryInterface(0, same.ReceiveObject()), oxa::result::Ok);
    EXPECT_EQ(session->QueryInterface(IHttpSession::Iid, same.ReceiveObject()), oxa::result::Ok);
    EXPECT_EQ(session->QueryInterface(IHttpSessionFactory::Iid, same.ReceiveObject()), oxa::result::NoInterface);
}

TEST_F(HttpSessionTest, SessionOutlivesTheFacade)
{
    m_host.cloud.Hold(true);
    const auto session = Create(CloudPhishingUrl, DatabaseCloud);
    // The session keeps what it needs, including its open request: the answer given after the
    // facade's release still reaches it and decides the page.
    m_facade.Reset();
    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    EXPECT_FALSE(Append(*session, "<html>"));
    EXPECT_EQ(VerdictOf(*session), CloudPhishing);
}

// The cloud's answer comes on its own thread while the pipeline feeds the body and lets the
// session go: exactly one of the session and the late-detection report handles a phishing answer.
TEST_F(HttpSessionTest, CloudAnswerRacesTheBodyAndTheLastRelease)
{
    constexpr int Sessions = 8;
    constexpr int Chunks = 16;
    m_host.cloud.Hold(true);
    std::uint32_t taken = 0;
    for (int round = 0; round < Sessions; ++round) {
        auto session = Create(CloudPhishingUrl, DatabaseCloud);
        // Runs beside the loop below, so the answer may come before the first chunk, between two
        // chunks, or after the session has gone.
        std::thread cloud([&] { m_host.cloud.AnswerOldest(); });
        // Ends early once a chunk has picked up the answer, as Append then wants no more.
        for (int chunk = 0; chunk < Chunks && Append(*session, "<p>"); ++chunk) {
        }
        // Let go without EndOfData, so the last release itself meets the answer that may be
        // arriving at that moment.
        session.Reset();
        // Joined in each round, so one round's answer cannot slip into the next, and the counts
        // below are read when no thread is running.
        cloud.join();
    }
    for (const auto& event : Announced()) {
        taken += event.verdict == CloudPhishing ? 1 : 0;
    }
    // Each round counts once: the session announced CloudPhishing, or the late report was sent.
    // With 8 rounds, 5 taken means 3 missed. A higher sum would mean an answer handled twice, a
    // lower one an answer lost.
    EXPECT_EQ(taken + m_missed.Sent(), static_cast<std::uint32_t>(Sessions));
}

TEST_F(HttpSessionTest, FacadeNeedsEveryRequiredService)
{
    const std::vector<oxa::iid_t> required{anti_phishing::ITemporaryWhiteUrls::Iid,
                                           anti_phishing::IAntiPhishingDetectionEvents::Iid,
                                           anti_phishing::IAntiPhishingFacadeSettings::Iid,
                                           anti_phishing::deterministic::IPlainUrlAnalyzer::Iid,
                                           heuristic::IAntiPhishingService::Iid,
                                           webnetstat::IWebNetStat::Iid,
                                           url_reputation::reputation::ICloudAnalyzerFactory::Iid,
                                           app_core::IUrlTextNormalizer::Iid};
    for (const oxa::iid_t iid : required) {
        // A fresh host for each service, so that exactly one is missing per round.
        SessionHost host;
        host.PublishReputation();
        host.locator->Fail(iid, oxa::result::NotFound);
        // Starts as Ok, so a facade that is created in spite of the missing service fails the
        // comparison below. The creation has to throw and carry the locator's own code.
        oxa::result_t created = oxa::result::Ok;
        try {
            oxa::CreateInstance<IHttpSessionFactory, anti_phishing_facade::AntiPhishingSessionFacade>(host.Locator());
        } catch (const oxa::CreateInstanceException& failure) {
            created = failure.Code();
        }
        EXPECT_EQ(created, oxa::result::NotFound) << std::hex << iid;
        host.ReleaseLocator();
    }
}

TEST_F(HttpSessionTest, FacadeAnswersBothFactoryInterfaces)
{
    // The ID 0 answers the mail session factory.
    oxa::objptr_t<oxa::IObject> first;
    oxa::objptr_t<IMailSessionFactory> mail;
    EXPECT_EQ(Facade().QueryInterface(0, first.ReceiveObject()), oxa::result::Ok);
    EXPECT_EQ(Facade().QueryInterface(IMailSessionFactory::Iid, mail.ReceiveObject()), oxa::result::Ok);
    // The addresses are compared because the facade has two factory interfaces: equal pointers
    // show that the ID 0 gives the mail factory and not the other one.
    EXPECT_EQ(static_cast<const void*>(first.Get()), static_cast<const void*>(mail.Get()));
    EXPECT_TRUE(oxa::query_interface_cast<IHttpSessionFactory>(&Facade()));
    // Sessions are objects of their own: the facade makes them but does not answer for their
    // interface.
    EXPECT_EQ(Facade().QueryInterface(IHttpSession::Iid, first.ReceiveObject()), oxa::result::NoInterface);
}

using HttpSessionTrace = ScriptedTraceTest<HttpSessionTest>;
using TraceCase = HttpSessionTrace::Case;

TEST_P(HttpSessionTrace, TellsWhatTheSessionDid)
{
    RunScript();
}

// Each case has a name, a script that drives a session, and the trace lines expected of it. The
// lines are the session's literal texts, so a change of wording there has to be made here too.
INSTANTIATE_TEST_SUITE_P(
    Scripts, HttpSessionTrace,
    ::testing::Values(
        TraceCase{"HeuristicDetection",
                  [](HttpSessionTrace& test) {
                      test.Host().engine.Answer(EngineDetection(0, EngineTarget));
                      const HttpResponseDescription description = Description("windows-1251");
                      const auto session = test.Create(UnknownUrl, DatabaseHeuristic, &description);
                      EXPECT_TRUE(Append(*session, "<html>"));
                      // Asked before the end of the body, so the engine's detection is reported
                      // through GetVerdict's heuristic branch and not yet as the final verdict.
                      EXPECT_EQ(VerdictOf(*session), HeuristicPhishing);
                      EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
                      // From here on the verdict is stored: the chunk is refused, a second
                      // EndOfData is harmless, and GetVerdict answers from its final branch.
                      EXPECT_FALSE(Append(*session, "more"));
                      EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
                      EXPECT_EQ(VerdictOf(*session), HeuristicPhishing);
                  },
                  {"HttpSessionProxy::Init m_needConvertHtmlToUtf8= 1, charset= windows-1251",
                   "HttpSessionProxy::CheckWithHeuristicAnalyzer, engine's verdict is silent = 0",
                   std::string("HttpSessionProxy::CheckWithHeuristicAnalyzer silentIsCritical = 0 silentVerdict = 0 "
                               "target = ") +
                       EngineTarget,
                   "HttpSessionProxy::GetVerdict (Verdict(DetectSource::Heuristic))",
                   "HttpSessionProxy::SendHeuristicStatistics",
                   "HttpSessionProxy::EndOfData. Phishing(heuristic): " + std::string(UnknownUrl),
                   "HttpSessionProxy::ApproveFinalVerdict url = " + std::string(UnknownUrl) + " ...",
                   "HttpSessionProxy::ApproveFinalVerdict url = " + std::string(UnknownUrl) + ", approved= 1",
                   "HttpSessionProxy: final verdict set, verdict = detected= 1, type= 2",
                   "HttpSessionProxy::AppendData: has final vedict", "HttpSessionProxy::EndOfData: has final verdict.",
                   "HttpSessionProxy::GetVerdict (final): detected= 1, type= 2"}},
        TraceCase{"NothingFound",
                  [](HttpSessionTrace& test) {
                      // Keeps the cloud silent for the whole script, so neither source finds
                      // anything and the end of the body stores type 0, no source.
                      test.Host().cloud.Hold(true);
                      const auto session = test.Create(UnknownUrl, DatabaseCloudHeuristic);
                      EXPECT_EQ(VerdictOf(*session), NotDetected);
                      EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
                  },
                  {"HttpSessionProxy::Init m_needConvertHtmlToUtf8= 0, charset= utf-8",
                   "HttpSessionProxy::CheckWithHeuristicAnalyzer detect = FALSE",
                   "HttpSessionProxy::GetVerdict (not detected)", "HttpSessionProxy::EndOfData (not detected)",
                   "HttpSessionProxy: final verdict set, verdict = detected= 0, type= 0"}},
        TraceCase{"CloudAnswer",
                  [](HttpSessionTrace& test) {
                      test.Host().cloud.Hold(true);
                      const auto session = test.Create(CloudPhishingUrl, DatabaseCloud);
                      EXPECT_TRUE(Append(*session, "<html>"));
                      ASSERT_TRUE(test.Host().cloud.AnswerOldest());
                      // This chunk takes the held answer over: the record is sent first, then the
                      // verdict is stored with type 3, the cloud.
                      EXPECT_FALSE(Append(*session, "more"));
                  },
                  {"Got verdict from PNX: phishing",
                   "HttpSessionProxy::SendCloudStatistics url = " + std::string(CloudPhishingUrl),
                   "HttpSessionProxy::SetFinalVerdictByCloudWithAprove: pnxVerdict = phishing",
                   "HttpSessionProxy: final verdict set, verdict = detected= 1, type= 3"}},
        TraceCase{"CloudCache",
                  [](HttpSessionTrace& test) {
                      test.Host().cloud.Hold(true);
                      const auto session = test.Create(CloudPhishingUrl, DatabaseCloud);
                      // Added after creation on purpose of the script: an entry present earlier
                      // would have decided the session at once, and GetVerdict would answer from
                      // its final branch instead of the cloud one.
                      test.Host().cache.Add(CloudPhishingUrl, UrlEntry(webnetstat::rating_color::Bad, false, true));
                      EXPECT_EQ(VerdictOf(*session), CloudPhishing);
                  },
                  {"HttpSessionProxy::GetVerdict (Verdict(DetectSource::Cloud)) detected= 1, type= 3"}}),
    HttpSessionTrace::Name);

// `trace` is the start of the expected line, to which the URL is added. `records` is the number of
// database records over both sessions that the test makes.
struct DatabaseCase
{
    const char* url;
    Verdict verdict;
    const char* trace;
    std::size_t records;

    // Lets the test framework name a failing case by its URL.
    friend std::ostream& operator<<(std::ostream& out, const DatabaseCase& tested)
    {
        return out << tested.url;
    }
};

class SessionWithTheRealDatabase : public HttpSessionTest, public ::testing::WithParamInterface<DatabaseCase>
{
protected:
    // A session made as the facade makes one, but over the database itself.
    oxa::objptr_t<IHttpSession> CreateOverTheDatabase(const char* url, const HttpResponseDescription* description)
    {
        // Both providers are locals that go when this function returns. The session has to live on
        // with the analyzer and the aggregator they picked.
        const anti_phishing_facade::PnxUrlAnalyzerProvider cloud(m_host.Locator());
        const anti_phishing_facade::internal::PnxStatisticsAggregatorProvider statistics(m_host.Locator());
        // The fields must stay in the order in which the structure declares them, as designated
        // initializers require. The mode has no heuristics, so a dummy takes the engine session's
        // place, and the database analyzer is the host's own.
        return anti_phishing_facade::CreateHttpSessionProxy({
            .locator = m_host.Locator(),
            .databaseAnalyzer = oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer>(&m_host.database),
            .whiteUrls = oxa::objptr_t<anti_phishing::ITemporaryWhiteUrls>(&m_host.whiteList),
            .detectionEvents = oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEvents>(&m_host.events),
            .heuristicSession = anti_phishing_facade::CreateHttpSessionDummy(),
            .cloudAnalyzer = cloud.ForMode(DatabaseCloud),
            .statisticsAggregator = statistics.Select(1),
            .url = oxa::string8_t(url),
            .description = description,
            .silentIsCritical = 0,
            .mode = DatabaseCloud,
            .approver = oxa::objptr_t<anti_phishing_facade::IVerdictApprover>(&m_approver),
            .missedDetect = oxa::objptr_t<http::IHttpMissedDetect>(&m_missed),
            .applicationInfo = std::make_shared<const helpers::ApplicationInfoProvider>(m_host.Locator()),
        });
    }
};

// The database decides at creation, before the cloud is asked: black blocks and, with a response
// description, posts its record; white is final and clean.
TEST_P(SessionWithTheRealDatabase, DecidesAtCreation)
{
    const auto& [url, verdict, trace, records] = GetParam();
    // One session with a description and one without. The cast gives both elements the same type;
    // a bare nullptr would leave the list's type undeduced.
    for (const HttpResponseDescription* description :
         {&m_description, static_cast<const HttpResponseDescription*>(nullptr)}) {
        const auto session = CreateOverTheDatabase(url, description);
        EXPECT_EQ(VerdictOf(*session), verdict);
        EXPECT_FALSE(Append(*session, "<html>"));
    }
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Info), Contains(std::string(trace) + url));
    const auto posted = m_host.statistics.Deterministic();
    // Two sessions but at most one record: the black URL posts for the session with a description,
    // and the white URL posts for neither.
    ASSERT_THAT(posted, SizeIs(records)) << "only with a description";
    for (const auto& record : posted) {
        EXPECT_EQ(Text(record.url), url);
        EXPECT_EQ(Text(record.referer), Referer);
        EXPECT_EQ(Text(record.hostIp), HostIp);
        EXPECT_EQ(record.dbRecordId, DatabaseRecord.dbRecordId);
        EXPECT_EQ(record.dbStamp, DatabaseRecord.dbStamp);
        EXPECT_EQ(record.client, 2);
        EXPECT_EQ(record.application.fileSize, ClientFileSize);
        EXPECT_THAT(m_host.Traces(oxa::trace_level::Info),
                    Contains(std::string("HttpSessionProxy::SendDeterministicStatistics url = ") + url));
    }
    // Both sessions announce the same verdict: a missing description costs the record, not the
    // decision or the event.
    EXPECT_THAT(Announced(), ElementsAre(HttpVerdictEvent{url, verdict, ""}, HttpVerdictEvent{url, verdict, ""}));
}

INSTANTIATE_TEST_SUITE_P(Entries, SessionWithTheRealDatabase,
                         ::testing::Values(DatabaseCase{DatabaseBlackUrl, DatabasePhishing,
                                                        "HttpSessionProxy::Init. Black(deterministic): ", 1},
                                           DatabaseCase{DatabaseWhiteUrl, DatabaseWhite,
                                                        "HttpSessionProxy::Init. White(deterministic): ", 0}));

} // namespace
} // namespace wz::tests
