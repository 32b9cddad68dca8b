// The sessions of mail messages as the host's mail component creates and feeds them through the
// facade: the white list, the database, the sender's domain, the cloud and its bounded wait, the
// heuristic engine and silent verdicts, the statistics records and the counts announced with
// every verdict, and cloud answers that race the session's own calls and its last release.
#include "internal/oxa/io/memory_io.h"
#include "oxa/io.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "oxa/vector.h"
#include "session_test_fixture.h"
#include "session_test_host.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/sessions.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wz::tests {
namespace {

using anti_phishing::TemporaryWhiteUrlEntry;
using anti_phishing_facade::DetectedUrl;
using anti_phishing_facade::IMailSession;
using anti_phishing_facade::IMailSessionFactory;
using anti_phishing_facade::MailPlainUrlInfo;
using anti_phishing_facade::MailSessionStatistics;
using anti_phishing_facade::PlainUrlAnalyzerSettings;
using anti_phishing_facade::VerdictDetails;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Each test plays the mail component against a scripted host, m_host, and checks both what the
// session answers and what the host's database, cloud, engine and statistics were asked or told.
// The usual path is to script the host, create a session in one mode, feed it URLs or message
// parts, ask for the verdict and then read the host's logs. While the cloud is on Hold its
// requests stay pending until AnswerOldest, so a test decides when each answer arrives. A database
// or cloud detection is stored in the session and ends its analysis; an engine detection only
// colours the verdict being asked for. The later tests move the answers to other threads and drop
// the session while requests are pending.
constexpr std::uint32_t DatabaseOnly = 0;
// The mode decides who is asked besides the database: modes 1 and 3 feed the engine, modes 2 and 3
// post to the cloud. The parameterized suites below hold every other value from 0 to 7 to neither.
constexpr std::uint32_t DatabaseHeuristic = 1;
constexpr std::uint32_t DatabaseCloud = 2;
constexpr std::uint32_t DatabaseCloudHeuristic = 3;
// Levels 0 and 4 are refused in mode 3, as FacadeRefusesBadArguments checks, while modes without
// the engine accept level 0.
constexpr std::uint32_t ValidLevel = 2;
// The factory's answer to an output pointer that is null or already filled; its other argument
// checks answer FailedPrecondition.
constexpr auto InvalidArgument = static_cast<oxa::result_t>(0x80000046U);

constexpr const char* MailHostIp = "198.51.100.5";
constexpr const char* PhishingSender = "Bank <a@phishing.example.com>";
// Traced when GetVerdict answers from a stored detection, as opposed to one that the engine gives
// at that moment.
constexpr const char* DeterministicAnswer =
    "anti_phishing_facade::MailSessionProxy::GetVerdict: Deterministic AntiPhishing";

// The verdict starts from values unlike a default one, so a GetVerdict that returned Ok without
// writing would not look like a default verdict. Each call has its effects: it may wait for the
// cloud, query the engine and make a heuristic record due, and it announces an event, so an extra
// call changes the counts that tests compare.
Verdict VerdictOf(IMailSession& session)
{
    Verdict verdict{7, DetectSource::Cloud};
    EXPECT_EQ(session.GetVerdict(&verdict), oxa::result::Ok);
    return verdict;
}

// Unlike VerdictOf, reading the statistics announces nothing and can be repeated freely between
// checks. A failed call is reported but does not stop the test, which then compares default
// statistics.
MailSessionStatistics StatisticsOf(IMailSession& session)
{
    MailSessionStatistics statistics;
    EXPECT_EQ(session.GetSessionStatistics(&statistics), oxa::result::Ok);
    return statistics;
}

// Copies the URLs into standard strings so that pairs compare by content. The session's order is
// kept, which is the order of detection and not that in which the URLs were added.
std::vector<std::pair<std::string, DetectSource>> DetectedOf(IMailSession& session)
{
    std::vector<std::pair<std::string, DetectSource>> detected;
    // The range is a member of the returned temporary, so the whole statistics object lives until
    // the loop ends. Reaching the list through a local reference returned by a function would not
    // extend its life this way.
    for (const DetectedUrl& url : StatisticsOf(session).detectedUrls) {
        detected.emplace_back(Text(url.url), url.source);
    }
    return detected;
}

// Builds the stream that AppendBody reads. The function returns a value, so it can use only EXPECT
// checks: the ASSERT macros need a function that returns void.
oxa::objptr_t<oxa::IIO> Body(const std::string& bytes)
{
    oxa::memory_io::VectorIO* created = nullptr;
    EXPECT_EQ(oxa::memory_io::CreateVectorIO(&created), oxa::result::Ok);
    // Adopt takes over the reference that creation handed out, so it is released once, with the
    // stream. The raw pointer stays usable below because the stream keeps the object alive.
    auto stream = oxa::objptr_t<oxa::IIO>::Adopt(created);
    oxa::bytes_t content;
    for (const char byte : bytes) {
        // Bytes above 0x7F, such as 0xCF in the charset test, may be negative as char; the cast
        // keeps their bit pattern.
        content.push_back(static_cast<std::uint8_t>(byte));
    }
    EXPECT_EQ(created->Init(content), oxa::result::Ok);
    return stream;
}

class MailSessionTest : public SessionTest
{
protected:
    // Gives the test its own reference to a new session, and the tests of the last release depend
    // on there being no other hidden holder here. A null info is allowed and means a client that
    // is not known. Host settings and answers are scripted before this call wherever a test
    // depends on them.
    oxa::objptr_t<IMailSession> Create(std::uint32_t mode, const MailPlainUrlInfo* info,
                                       std::uint32_t level = ValidLevel)
    {
        oxa::objptr_t<IMailSession> session;
        const PlainUrlAnalyzerSettings settings = SessionSettings(mode);
        EXPECT_EQ(FacadeAs<IMailSessionFactory>()->CreateMailSession(level, info, &settings, session.Receive()),
                  oxa::result::Ok);
        return session;
    }
    oxa::objptr_t<IMailSession> Create(std::uint32_t mode)
    {
        return Create(mode, &m_info);
    }

    // These values come back in the statistics records: the address as hostIp, the 1 as client,
    // and the process as the application whose file size is compared with ClientFileSize.
    const MailPlainUrlInfo m_info{oxa::string8_t(MailHostIp), 1, ClientProcess};
};

// The mode allows cloud and engine as well, yet the database's hit settles the matter: the domain
// is not posted to the cloud. The detection also fills the database record in the details and
// sends one deterministic record.
TEST_F(MailSessionTest, PhishingSenderIsFoundByTheDatabase)
{
    {
        const auto session = Create(DatabaseCloudHeuristic);
        EXPECT_EQ(session->SetObjectOrigin(PhishingSender), oxa::result::Ok);
        EXPECT_EQ(VerdictOf(*session), DatabasePhishing);
        EXPECT_THAT(DetectedOf(*session),
                    ElementsAre(std::pair{std::string(DatabaseBlackDomain), DetectSource::Database}));
        EXPECT_EQ(StatisticsOf(*session).analyzedUrls, 1U);
        VerdictDetails details;
        ASSERT_EQ(session->GetVerdictDetails(&details), oxa::result::Ok);
        ASSERT_TRUE(details.databaseRecord.has_value());
        EXPECT_EQ(details.databaseRecord.value, DatabaseRecord);
    }
    EXPECT_THAT(m_host.database.Asked(), ElementsAre(DatabaseBlackDomain));
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
    const auto records = m_host.statistics.Deterministic();
    ASSERT_THAT(records, SizeIs(1));
    EXPECT_EQ(Text(records[0].url), DatabaseBlackDomain);
    EXPECT_EQ(Text(records[0].hostIp), MailHostIp);
    EXPECT_EQ(Text(records[0].referer), "");
    EXPECT_EQ(records[0].client, 1);
    EXPECT_EQ(records[0].dbRecordId, DatabaseRecord.dbRecordId);
    EXPECT_EQ(records[0].dbStamp, DatabaseRecord.dbStamp);
    EXPECT_EQ(records[0].application.fileSize, ClientFileSize);
    // The pair counts analyzed and detected URLs, here one of each. There is one event because
    // GetVerdict ran once; reading the statistics and the details announces nothing.
    EXPECT_THAT(m_host.events.mail.All(), ElementsAre(MailVerdictEvent{DatabasePhishing, {1, 1}}));
}

// An address with what the database should be asked for it. The length of the list is also the
// expected number of analyzed URLs, so an empty list means that no domain was found and nothing
// was counted.
struct SenderCase
{
    const char* address;
    std::vector<std::string> askedOfTheDatabase;
};

class Sender : public MailSessionTest, public ::testing::WithParamInterface<SenderCase>
{};

// The sender's domain is judged as a URL; the engine gets the whole address whatever it holds.
TEST_P(Sender, DomainIsTheRunAfterTheLastAt)
{
    const auto& [address, asked] = GetParam();
    const auto session = Create(DatabaseHeuristic);
    EXPECT_EQ(session->SetObjectOrigin(address), oxa::result::Ok);
    EXPECT_EQ(m_host.database.Asked(), asked);
    EXPECT_EQ(StatisticsOf(*session).analyzedUrls, asked.size());
    EXPECT_THAT(m_host.engine.LastSession()->Read(&EngineSessionLog::origins), ElementsAre(address));
    // The white list is consulted for URLs given to AddUrl, not for the sender's domain.
    EXPECT_THAT(m_host.whiteList.Asked(), IsEmpty());
}

// In the second case the last at sign is the one before Host-1, the run stops at the closing
// bracket, and the result is lower-cased to host-1.example.org; the earlier x@y is passed over. In
// the last two cases nothing usable follows the at sign, as the text either ends or goes on with
// an opening bracket, so the database is not asked.
INSTANTIATE_TEST_SUITE_P(Cases, Sender,
                         ::testing::Values(SenderCase{"Bank <a@bank.example.net>", {"bank.example.net"}},
                                           SenderCase{"x@y <b@Host-1.Example.org> (work)", {"host-1.example.org"}},
                                           SenderCase{"Anna <anna@mail.example.net>", {"mail.example.net"}},
                                           SenderCase{"no at sign", {}}, SenderCase{"trailing@", {}},
                                           SenderCase{"a@<mail.example.net>", {}}));

// The database does not know this URL as phishing, so the detection and its record come from the
// cloud alone.
TEST_F(MailSessionTest, CloudOnlyPhishingUrlIsTheVerdict)
{
    {
        const auto session = Create(DatabaseCloudHeuristic);
        EXPECT_EQ(session->AddUrl(CloudPhishingUrl), oxa::result::Ok);
        EXPECT_EQ(VerdictOf(*session), CloudPhishing);
        EXPECT_THAT(DetectedOf(*session), ElementsAre(std::pair{std::string(CloudPhishingUrl), DetectSource::Cloud}));
    }
    const auto records = m_host.statistics.Cloud();
    ASSERT_THAT(records, SizeIs(1));
    EXPECT_EQ(Text(records[0].url), CloudPhishingUrl);
    EXPECT_EQ(Text(records[0].hostIp), MailHostIp);
    EXPECT_EQ(records[0].client, 1);
    // A record of a cloud detection still carries the stamp of the database that was in use.
    EXPECT_EQ(records[0].dbStamp, DatabaseStamp);
    EXPECT_EQ(records[0].application.fileSize, ClientFileSize);
}

// GetVerdict waits for the cloud; the answer that the test releases ends the wait.
TEST_F(MailSessionTest, CloudAnswerEndsTheWait)
{
    m_host.cloud.Hold(true);
    const auto session = Create(DatabaseCloud);
    EXPECT_EQ(session->AddUrl(CloudPhishingUrl), oxa::result::Ok);
    EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
    Verdict verdict;
    // The answers may come before this thread reaches its wait or during it, and both orders must
    // give the same verdict. The first answer is for the phishing URL, the second for the unknown
    // one.
    std::thread waiter([&] { EXPECT_EQ(session->GetVerdict(&verdict), oxa::result::Ok); });
    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    waiter.join();
    EXPECT_EQ(verdict, CloudPhishing);
    // The absence of a warning shows that an answer ended the wait and not the time-out.
    EXPECT_THAT(TracesStartingWith(oxa::trace_level::Warning, "anti_phishing_facade::MailSessionProxy"), IsEmpty());
}

// With no detection the wait ends only when the last request has ended: until then a wait of no
// time runs out, afterwards it does not.
TEST_F(MailSessionTest, WaitEndsWhenTheLastRequestEndsClean)
{
    // Matches by prefix because the trace ends with the time-out's value, and counts over the
    // whole test, so each check compares a running total.
    const auto timeOuts = [this] {
        return TracesStartingWith(oxa::trace_level::Warning, "anti_phishing_facade::MailSessionProxy::GetVerdict: "
                                                             "Cloud timeout has expired")
            .size();
    };
    // With no time to wait, a pending request shows up as a trace instead of a delay. Two requests
    // pending give the first trace, one pending gives the second, and with none pending the total
    // stays at 2.
    m_host.settings.SetCloudWaitTimeout(0);
    m_host.cloud.Hold(true);
    const auto session = Create(DatabaseCloud);
    EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
    EXPECT_EQ(session->AddUrl(CloudGoodUrl), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), NotDetected);
    EXPECT_EQ(timeOuts(), 1U);
    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    EXPECT_EQ(VerdictOf(*session), NotDetected);
    EXPECT_EQ(timeOuts(), 2U) << "one request is still pending";
    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    EXPECT_EQ(VerdictOf(*session), NotDetected);
    EXPECT_EQ(timeOuts(), 2U) << "none is pending any more";
}

// A verdict given after the time-out is provisional: NotDetected is not stored, so the session
// goes on listening and a later cloud detection changes the next answer. The announced counts
// follow, from one URL analyzed and none detected to one of each.
TEST_F(MailSessionTest, NoCloudAnswerWithinTheTimeOutIsCleanAndALaterAnswerStands)
{
    m_host.settings.SetCloudWaitTimeout(0);
    m_host.cloud.Hold(true);
    const auto session = Create(DatabaseCloudHeuristic);
    EXPECT_EQ(session->AddUrl(CloudPhishingUrl), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), NotDetected);
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Warning),
                ElementsAre("anti_phishing_facade::MailSessionProxy::GetVerdict: Cloud timeout has expired: 0"));

    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    EXPECT_EQ(VerdictOf(*session), CloudPhishing);
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Info), Contains(DeterministicAnswer));
    // Each verdict is announced, with what the session counted by then.
    EXPECT_THAT(m_host.events.mail.All(),
                ElementsAre(MailVerdictEvent{NotDetected, {1, 0}}, MailVerdictEvent{CloudPhishing, {1, 1}}));
}

// Uses a URL that the cloud would call phishing, so a white list that was passed over would change
// the verdict. The URL still counts as analyzed, because counting does not depend on anyone being
// asked.
TEST_F(MailSessionTest, WhiteListedUrlIsCountedButAskedOfNobody)
{
    m_host.whiteList.Add(oxa::string8_t(CloudPhishingUrl), TemporaryWhiteUrlEntry{DetectSource::Cloud, {}});
    const auto session = Create(DatabaseCloudHeuristic);
    EXPECT_EQ(session->AddUrl(CloudPhishingUrl), oxa::result::Ok);
    EXPECT_EQ(StatisticsOf(*session).analyzedUrls, 1U);
    EXPECT_THAT(m_host.database.Asked(), IsEmpty());
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
    EXPECT_THAT(m_host.engine.LastSession()->Read(&EngineSessionLog::urls), IsEmpty());
    EXPECT_EQ(VerdictOf(*session), NotDetected);
}

// The host's own error does not reach the caller: AddUrl answers FailedPrecondition, and the URL
// is not sent on as if it were merely absent from the list.
TEST_F(MailSessionTest, WhiteListThatFailsFailsTheCall)
{
    m_host.whiteList.Fail(HostFailure);
    const auto session = Create(DatabaseCloud);
    EXPECT_EQ(session->AddUrl(UnknownUrl), FailedPrecondition);
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
}

// A white answer from the database is not final for mail, unlike an entry in the white list: the
// URL still goes to both the cloud and the engine.
TEST_F(MailSessionTest, DatabaseWhiteLeavesTheCloudAndTheEngineToJudge)
{
    const auto session = Create(DatabaseCloudHeuristic);
    EXPECT_EQ(session->AddUrl(DatabaseWhiteUrl), oxa::result::Ok);
    EXPECT_THAT(m_host.database.Asked(), ElementsAre(DatabaseWhiteUrl));
    EXPECT_THAT(m_host.cloud.Posted(), SizeIs(1));
    EXPECT_THAT(m_host.engine.LastSession()->Read(&EngineSessionLog::urls), ElementsAre(DatabaseWhiteUrl));
    EXPECT_EQ(VerdictOf(*session), NotDetected);
}

// Every mode asks the real database, the one that web pages never see.
class AnyMode : public MailSessionTest, public ::testing::WithParamInterface<std::uint32_t>
{};

TEST_P(AnyMode, AsksTheDatabase)
{
    const auto session = Create(GetParam());
    EXPECT_EQ(session->AddUrl(DatabaseBlackUrl), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), DatabasePhishing);
}

// The values 4 to 7 have no name above, but the factory accepts them and the session then works
// with the database alone.
INSTANTIATE_TEST_SUITE_P(Modes, AnyMode, ::testing::Values(0U, 1U, 2U, 3U, 4U, 5U, 6U, 7U));

// After a detection the feeding calls still answer Ok but do nothing: the count stays at 1 and
// neither the database, the cloud nor the engine sees the later parts. A caller therefore need not
// check for a detection between calls.
TEST_F(MailSessionTest, DetectionStopsTheRestOfTheMessage)
{
    const auto session = Create(DatabaseCloudHeuristic);
    EXPECT_EQ(session->AddUrl(DatabaseBlackUrl), oxa::result::Ok);
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Info),
                Contains(std::string("MailSessionProxy::AddUrl. Phishing(database): ") + DatabaseBlackUrl));
    EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
    EXPECT_EQ(session->SetObjectOrigin(PhishingSender), oxa::result::Ok);
    EXPECT_EQ(session->AppendSubject("Your account"), oxa::result::Ok);
    EXPECT_EQ(session->AppendHeader("Reply-To", "billing@example.net", 0), oxa::result::Ok);
    EXPECT_EQ(session->AppendAttachmentName("invoice.pdf.exe"), oxa::result::Ok);
    // The temporary stream lives until the end of the full expression, so the raw pointer is valid
    // throughout the call.
    EXPECT_EQ(session->AppendBody("", Body("text").Get()), oxa::result::Ok);
    EXPECT_EQ(StatisticsOf(*session).analyzedUrls, 1U);
    EXPECT_THAT(m_host.database.Asked(), ElementsAre(DatabaseBlackUrl));
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
    const auto log = m_host.engine.LastSession();
    EXPECT_THAT(log->Read(&EngineSessionLog::urls), IsEmpty());
    EXPECT_THAT(log->Read(&EngineSessionLog::subjects), IsEmpty());
    EXPECT_THAT(log->Read(&EngineSessionLog::mailHeaders), IsEmpty());
    EXPECT_THAT(log->Read(&EngineSessionLog::attachments), IsEmpty());
    EXPECT_THAT(log->Read(&EngineSessionLog::chunks), IsEmpty());
    EXPECT_EQ(VerdictOf(*session), DatabasePhishing);
    // The stored detection answers by itself, so the engine is not even queried for a verdict.
    EXPECT_EQ(log->Read(&EngineSessionLog::verdictQueries), 0U);
}

// The order of the two AddUrl calls matters: after the database's detection a new URL would be
// dropped, so the one for the cloud has to be pending already. Its late answer replaces the
// verdict, but both detections stay listed.
TEST_F(MailSessionTest, CloudDetectionOverwritesADatabaseOne)
{
    m_host.cloud.Hold(true);
    const auto session = Create(DatabaseCloud);
    EXPECT_EQ(session->AddUrl(CloudPhishingUrl), oxa::result::Ok);
    EXPECT_EQ(session->AddUrl(DatabaseBlackUrl), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), DatabasePhishing);
    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    EXPECT_EQ(VerdictOf(*session), CloudPhishing);
    EXPECT_THAT(DetectedOf(*session), ElementsAre(std::pair{std::string(DatabaseBlackUrl), DetectSource::Database},
                                                  std::pair{std::string(CloudPhishingUrl), DetectSource::Cloud}));
}

// The cloud is still asked, as the verdict shows; what is not posted are the statistics records.
// Without client information the details hold no database record either.
TEST_F(MailSessionTest, WithoutClientInformationNothingIsPosted)
{
    m_host.engine.Answer(EngineDetection(0));
    const auto session = Create(DatabaseCloudHeuristic, nullptr);
    EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
    EXPECT_EQ(session->AddUrl(CloudPhishingUrl), oxa::result::Ok);
    EXPECT_EQ(session->SetObjectOrigin(PhishingSender), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), CloudPhishing);
    VerdictDetails details;
    ASSERT_EQ(session->GetVerdictDetails(&details), oxa::result::Ok);
    EXPECT_FALSE(details.databaseRecord.has_value());
    EXPECT_THAT(m_host.statistics.Deterministic(), IsEmpty());
    EXPECT_THAT(m_host.statistics.Cloud(), IsEmpty());
    EXPECT_THAT(m_host.statistics.MailHeuristic(), IsEmpty());
}

// The engine's silent flag, the host's setting and the verdict that follows from them. The
// detection counts when silent is 0 or acceptSilent is not 0.
struct MailHeuristicCase
{
    std::uint8_t silent;
    std::uint8_t acceptSilent;
    Verdict verdict;
};

class MailHeuristicVerdict : public MailSessionTest, public ::testing::WithParamInterface<MailHeuristicCase>
{};

// A silent detection that the settings do not accept leaves the verdict to the cloud; the engine's
// details are kept either way.
TEST_P(MailHeuristicVerdict, CountsUnlessSilent)
{
    const auto& [silent, acceptSilent, verdict] = GetParam();
    m_host.settings.AcceptSilentVerdicts(acceptSilent);
    // The held request and the zero time-out make the wait visible: a GetVerdict that gets as far
    // as waiting for the cloud leaves exactly one warning.
    m_host.settings.SetCloudWaitTimeout(0);
    m_host.engine.Answer(EngineDetection(silent, "bank.example.com"));
    m_host.cloud.Hold(true);
    const auto session = Create(DatabaseCloudHeuristic);
    EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), verdict);
    // A detection that counts is returned before the wait, so there is no warning. A silent one
    // that is not accepted falls through to the wait, which runs out.
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Warning), SizeIs(verdict == HeuristicPhishing ? 0 : 1));
    VerdictDetails details;
    ASSERT_EQ(session->GetVerdictDetails(&details), oxa::result::Ok);
    ASSERT_TRUE(details.heuristic.has_value());
    EXPECT_EQ(Text(details.heuristic.value.target), "bank.example.com");
    EXPECT_EQ(details.heuristic.value.silent, silent);
}

INSTANTIATE_TEST_SUITE_P(Cases, MailHeuristicVerdict,
                         ::testing::Values(MailHeuristicCase{0, 0, HeuristicPhishing},
                                           MailHeuristicCase{1, 0, NotDetected},
                                           MailHeuristicCase{1, 1, HeuristicPhishing},
                                           MailHeuristicCase{0, 1, HeuristicPhishing}));

// After a database or cloud detection this AddUrl would be ignored. After an engine detection the
// URL is still counted and passed to the engine, because the session goes on collecting.
TEST_F(MailSessionTest, HeuristicVerdictIsNotKeptAsTheSessionVerdict)
{
    m_host.engine.Answer(EngineDetection(0));
    const auto session = Create(DatabaseHeuristic);
    EXPECT_EQ(VerdictOf(*session), HeuristicPhishing);
    EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
    EXPECT_EQ(StatisticsOf(*session).analyzedUrls, 1U);
    EXPECT_THAT(m_host.engine.LastSession()->Read(&EngineSessionLog::urls), ElementsAre(UnknownUrl));
}

// The heuristic record goes once the engine has detected and the cloud has finished, whichever is
// last, and only once; it names the URLs that the engine took account of and the cloud did not
// find phishing.
TEST_F(MailSessionTest, HeuristicRecordIsPostedOnceWhenTheCloudHasFinished)
{
    const std::string counted = "http://a.example.net/";
    const std::string trusted = "http://trusted.example.net/";
    // The engine will not take account of this URL, so it must be missing from the record although
    // it was added like the others.
    m_host.engine.Ignore(trusted);
    m_host.engine.Answer(EngineDetection(0, "bank.example.com"));
    m_host.settings.SetCloudWaitTimeout(0);
    m_host.cloud.Hold(true);
    const auto session = Create(DatabaseCloudHeuristic);
    // The held cloud lets all four URLs in: had the phishing answer come at once, the last one
    // would have been dropped.
    for (const auto& url : {counted, trusted, std::string(CloudPhishingUrl), std::string("http://b.example.net/")}) {
        EXPECT_EQ(session->AddUrl(url.c_str()), oxa::result::Ok);
    }
    EXPECT_EQ(VerdictOf(*session), HeuristicPhishing);
    // The engine has detected, but four requests are pending, and any of them may still remove a
    // URL from the record.
    EXPECT_THAT(m_host.statistics.MailHeuristic(), IsEmpty());

    // AnswerOldest returns false once nothing is pending, which ends the loop.
    while (m_host.cloud.AnswerOldest()) {
    }
    // The cloud's stored detection now takes precedence over the engine's, which was the answer
    // before.
    EXPECT_EQ(VerdictOf(*session), CloudPhishing);
    const auto records = m_host.statistics.MailHeuristic();
    ASSERT_THAT(records, SizeIs(1));
    std::vector<std::string> urls;
    for (const auto& url : records[0].urls) {
        urls.push_back(Text(url));
    }
    // Of four URLs the engine ignored one and the cloud found one phishing, which leaves the first
    // and the last, in the order they were added.
    EXPECT_THAT(urls, ElementsAre(counted, "http://b.example.net/"));
    EXPECT_EQ(Text(records[0].hostIp), MailHostIp);
    EXPECT_EQ(Text(records[0].target), "bank.example.com");
    EXPECT_EQ(records[0].confidence, 90);
    EXPECT_DOUBLE_EQ(records[0].weight, 0.75);
    EXPECT_FALSE(records[0].silent);
    EXPECT_EQ(records[0].dbStamp, 0x01DB000000000002U);
    EXPECT_EQ(records[0].application.fileSize, ClientFileSize);

    // A further URL and verdict do not make a second record due.
    EXPECT_EQ(session->AddUrl("http://c.example.net/"), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), CloudPhishing);
    EXPECT_THAT(m_host.statistics.MailHeuristic(), SizeIs(1));
}

// The heuristic record that the last cloud answer makes due is posted once the cloud's count is
// free again: the statistics client may have the session start another request meanwhile, and
// that request is waited for as any other.
TEST_F(MailSessionTest, HeuristicRecordIsPostedOutsideTheCloudsCount)
{
    // A silent detection is enough for a record, while the verdict stays NotDetected and the
    // session keeps accepting URLs.
    m_host.engine.Answer(EngineDetection(1));
    m_host.settings.SetCloudWaitTimeout(0);
    m_host.cloud.Hold(true);
    const auto session = Create(DatabaseCloudHeuristic);
    EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), NotDetected);
    // The hook runs while the record is being posted, so AddUrl is entered again from inside the
    // session's handling of the last answer. Posting with the count still held would make that
    // nested call collide with it.
    m_host.statistics.OnNext<webnetstat::MailHeuristicAntiPhishingStat>(
        [&] { EXPECT_EQ(session->AddUrl(CloudGoodUrl), oxa::result::Ok); });

    ASSERT_TRUE(m_host.cloud.AnswerOldest());
    EXPECT_THAT(m_host.statistics.MailHeuristic(), SizeIs(1));
    // The request made by the hook is a new pending one and needs an answer of its own.
    ASSERT_EQ(m_host.cloud.Pending(), 1U);
    ASSERT_TRUE(m_host.cloud.AnswerOldest());

    EXPECT_EQ(VerdictOf(*session), NotDetected);
    // The only warning is from the first verdict. The second found nothing pending, so the nested
    // request was both added to the count and taken off again.
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Warning),
                ElementsAre("anti_phishing_facade::MailSessionProxy::GetVerdict: Cloud timeout has expired: 0"));
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Error), IsEmpty());
}

// Here nothing is held back, so the cloud can finish before the engine is first asked and
// GetVerdict is what makes the record due. The second verdict shows that it goes only once, and
// the record tells that the detection was silent.
TEST_F(MailSessionTest, HeuristicRecordAfterTheCloudHasFinished)
{
    m_host.engine.Answer(EngineDetection(1));
    const auto session = Create(DatabaseCloudHeuristic);
    EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), NotDetected);
    EXPECT_EQ(VerdictOf(*session), NotDetected);
    const auto records = m_host.statistics.MailHeuristic();
    ASSERT_THAT(records, SizeIs(1));
    EXPECT_TRUE(records[0].silent);
}

// The engine detects but took no account of the only URL. The record would name nothing, so a
// trace is left in its place, while the verdict itself is unaffected.
TEST_F(MailSessionTest, HeuristicRecordWithoutUrlsIsNotPosted)
{
    m_host.engine.Ignore(UnknownUrl);
    m_host.engine.Answer(EngineDetection(0));
    const auto session = Create(DatabaseCloudHeuristic);
    EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), HeuristicPhishing);
    EXPECT_THAT(m_host.statistics.MailHeuristic(), IsEmpty());
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Info),
                Contains("MailSessionProxy::SendHeuristicStatisticOnce: heuristicStat.urls is empty"));
}

// Both an engine detection and a URL that it counted are present, so the missing cloud mode alone
// keeps the record back.
TEST_F(MailSessionTest, ModeWithoutCloudNeverPostsTheHeuristicRecord)
{
    m_host.engine.Answer(EngineDetection(0));
    const auto session = Create(DatabaseHeuristic);
    EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), HeuristicPhishing);
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
    EXPECT_THAT(m_host.statistics.MailHeuristic(), IsEmpty());
}

// Outside modes 1 and 3 the engine is never asked: the message parts answer 0.
class ModeWithoutHeuristics : public MailSessionTest, public ::testing::WithParamInterface<std::uint32_t>
{};

TEST_P(ModeWithoutHeuristics, NeverAsksTheEngine)
{
    m_host.engine.Answer(EngineDetection(0));
    m_host.settings.SetCloudWaitTimeout(0);
    // Level 0 is accepted here although mode 3 refuses it: it concerns the engine, which these
    // modes do not use.
    const auto session = Create(GetParam(), &m_info, 0);
    EXPECT_EQ(session->AppendBody("windows-1251", Body("\xCF\xF0").Get()), oxa::result::Ok);
    EXPECT_EQ(session->AppendSubject("subject"), oxa::result::Ok);
    EXPECT_EQ(session->AppendHeader("From", "a@example.net", 0), oxa::result::Ok);
    EXPECT_EQ(session->AppendAttachmentName("a.pdf"), oxa::result::Ok);
    EXPECT_EQ(session->SetObjectOrigin("Anna <anna@mail.example.net>"), oxa::result::Ok);
    EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), NotDetected);
    // Not even an engine session is opened, so tests in these modes have no engine log to read.
    EXPECT_EQ(m_host.engine.Sessions(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeWithoutHeuristics, ::testing::Values(0U, 2U, 4U, 5U, 6U, 7U));

// Only modes 2 and 3 send anything to the cloud, whatever analyzer the facade chose.
class ModeWithoutCloud : public MailSessionTest, public ::testing::WithParamInterface<std::uint32_t>
{};

// The cache belongs to the cloud's side of the analysis: outside modes 2 and 3 it is not looked
// into either, so the cached URL remains undetected.
TEST_P(ModeWithoutCloud, SendsNoRequest)
{
    const auto session = Create(GetParam());
    EXPECT_EQ(session->AddUrl(CachedPhishingUrl), oxa::result::Ok);
    EXPECT_EQ(session->SetObjectOrigin("Anna <anna@mail.example.net>"), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), NotDetected);
    EXPECT_THAT(m_host.cloud.Posted(), IsEmpty());
    EXPECT_THAT(m_host.cache.Asked(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeWithoutCloud, ::testing::Values(0U, 1U, 4U, 5U, 6U, 7U));

// The domain is sent and listed bare, without the mailbox or a scheme, just as the database gets
// it.
TEST_F(MailSessionTest, SenderDomainGoesToTheCloud)
{
    const auto session = Create(DatabaseCloud);
    EXPECT_EQ(session->SetObjectOrigin((std::string("Anna <anna@") + CloudPhishingDomain + ">").c_str()),
              oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), CloudPhishing);
    EXPECT_THAT(DetectedOf(*session), ElementsAre(std::pair{std::string(CloudPhishingDomain), DetectSource::Cloud}));
}

// The bytes CF F0 in windows-1251 become D0 9F D1 80 in UTF-8. With an empty charset the same two
// bytes pass unchanged, as does text already in UTF-8. The engine is told the charset as the
// caller gave it, even where the text was converted.
TEST_F(MailSessionTest, BodyInAnotherCharsetReachesTheEngineAsUtf8)
{
    const auto session = Create(DatabaseHeuristic);
    EXPECT_EQ(session->AppendBody("windows-1251", Body("\xCF\xF0").Get()), oxa::result::Ok);
    EXPECT_EQ(session->AppendBody("", Body("\xCF\xF0").Get()), oxa::result::Ok);
    EXPECT_EQ(session->AppendBody("UTF-8", Body("\xD0\x9F").Get()), oxa::result::Ok);
    const auto log = m_host.engine.LastSession();
    EXPECT_THAT(log->Read(&EngineSessionLog::chunks), ElementsAre("\xD0\x9F\xD1\x80", "\xCF\xF0", "\xD0\x9F"));
    EXPECT_THAT(log->Read(&EngineSessionLog::charsets), ElementsAre("windows-1251", "", "UTF-8"));
    EXPECT_EQ(session->AppendBody("windows-1251", nullptr), FailedPrecondition);
}

// A header reaches the engine as one string, name and value joined by a colon and a space, with
// the caller's number beside it. An origin without a domain is passed on too, and the engine
// session gets the level given to the factory.
TEST_F(MailSessionTest, MessagePartsReachTheEngine)
{
    const auto session = Create(DatabaseHeuristic);
    EXPECT_EQ(session->AppendSubject("Your account"), oxa::result::Ok);
    EXPECT_EQ(session->AppendHeader("Reply-To", "billing@example.net", 1), oxa::result::Ok);
    EXPECT_EQ(session->AppendAttachmentName("invoice.pdf.exe"), oxa::result::Ok);
    EXPECT_EQ(session->SetObjectOrigin("no domain"), oxa::result::Ok);
    const auto log = m_host.engine.LastSession();
    EXPECT_THAT(log->Read(&EngineSessionLog::subjects), ElementsAre("Your account"));
    EXPECT_THAT(log->Read(&EngineSessionLog::mailHeaders),
                ElementsAre(std::pair<std::string, std::uint32_t>{"Reply-To: billing@example.net", 1}));
    EXPECT_THAT(log->Read(&EngineSessionLog::attachments), ElementsAre("invoice.pdf.exe"));
    EXPECT_THAT(log->Read(&EngineSessionLog::origins), ElementsAre("no domain"));
    EXPECT_EQ(log->Read(&EngineSessionLog::level), ValidLevel);
}

// One session fails to post a database record and the other a cloud record. Each failure leaves
// one error trace, hence two, and neither changes a call's result or the verdict.
TEST_F(MailSessionTest, StatisticsThatFailLeaveTheVerdict)
{
    m_host.statistics.FailPosts(HostFailure);
    const auto session = Create(DatabaseCloud);
    EXPECT_EQ(session->SetObjectOrigin(PhishingSender), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), DatabasePhishing);
    const auto other = Create(DatabaseCloud);
    EXPECT_EQ(other->AddUrl(CloudPhishingUrl), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*other), CloudPhishing);
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Error), SizeIs(2));
}

// GetVerdict still answers Ok; the refused event leaves only a warning that shows the host's
// result in hexadecimal.
TEST_F(MailSessionTest, AnnouncementThatFailsIsTracedAndTheVerdictStands)
{
    m_host.events.Refuse(HostFailure);
    const auto session = Create(DatabaseOnly);
    EXPECT_EQ(session->AddUrl(DatabaseBlackUrl), oxa::result::Ok);
    EXPECT_EQ(VerdictOf(*session), DatabasePhishing);
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Warning),
                ElementsAre("anti_phishing_facade::MailSessionProxy::GetVerdict: failed to pulse "
                            "OnMailSessionVerdictProvided event, res = 0x8000006a"));
}

// An empty string is refused just like a null one, and refused input is not counted as analyzed.
TEST_F(MailSessionTest, BadArgumentsFailTheCall)
{
    const auto session = Create(DatabaseOnly);
    EXPECT_EQ(session->AddUrl(nullptr), FailedPrecondition);
    EXPECT_EQ(session->AddUrl(""), FailedPrecondition);
    EXPECT_EQ(session->SetObjectOrigin(nullptr), FailedPrecondition);
    EXPECT_EQ(session->SetObjectOrigin(""), FailedPrecondition);
    EXPECT_EQ(session->GetVerdict(nullptr), FailedPrecondition);
    EXPECT_EQ(session->Reserved12(), oxa::result::NotImplemented);
    EXPECT_EQ(StatisticsOf(*session).analyzedUrls, 0U);
}

TEST_F(MailSessionTest, FacadeRefusesBadArguments)
{
    const auto factory = FacadeAs<IMailSessionFactory>();
    const PlainUrlAnalyzerSettings settings = SessionSettings(DatabaseCloudHeuristic);
    oxa::objptr_t<IMailSession> session;
    EXPECT_EQ(factory->CreateMailSession(ValidLevel, &m_info, &settings, nullptr), InvalidArgument);
    EXPECT_EQ(factory->CreateMailSession(ValidLevel, &m_info, nullptr, session.Receive()), FailedPrecondition);
    // Levels on either side of the valid one are refused, and the checks below make sure that a
    // refused call leaves neither a session in the output nor one opened in the engine.
    EXPECT_EQ(factory->CreateMailSession(4, &m_info, &settings, session.Receive()), FailedPrecondition);
    EXPECT_EQ(factory->CreateMailSession(0, &m_info, &settings, session.Receive()), FailedPrecondition);
    EXPECT_FALSE(session);
    EXPECT_EQ(m_host.engine.Sessions(), 0U);

    ASSERT_EQ(factory->CreateMailSession(ValidLevel, &m_info, &settings, session.Receive()), oxa::result::Ok);
    // A borrowed pointer, which owns nothing. The factory refuses an output that is not null,
    // since overwriting it could lose a reference that the caller still holds.
    IMailSession* filled = session.Get();
    EXPECT_EQ(factory->CreateMailSession(ValidLevel, &m_info, &settings, &filled), InvalidArgument);

    // Set only now, so that the creation above succeeds. Unlike a failing white list in AddUrl,
    // this error reaches the caller unchanged.
    m_host.settings.Fail(HostFailure);
    oxa::objptr_t<IMailSession> refused;
    EXPECT_EQ(factory->CreateMailSession(ValidLevel, &m_info, &settings, refused.Receive()), HostFailure);
    EXPECT_FALSE(refused);
}

// A request for 0 is answered as well as one for the session's own interface. The factory's
// interface belongs to the facade and cannot be reached from a session.
TEST_F(MailSessionTest, SessionAnswersOnlyItsOwnInterface)
{
    const auto session = Create(DatabaseOnly);
    oxa::objptr_t<IMailSession> same;
    EXPECT_EQ(session->QueryInterface(0, same.ReceiveObject()), oxa::result::Ok);
    EXPECT_EQ(session->QueryInterface(IMailSession::Iid, same.ReceiveObject()), oxa::result::Ok);
    EXPECT_EQ(session->QueryInterface(IMailSessionFactory::Iid, same.ReceiveObject()), oxa::result::NoInterface);
}

// The cloud keeps the session while its requests are pending: its last reference may go with the
// last answer, on the cloud's thread.
TEST_F(MailSessionTest, SessionLivesUntilTheLastAnswer)
{
    m_host.cloud.Hold(true);
    auto session = Create(DatabaseCloud);
    EXPECT_EQ(session->AddUrl(CloudPhishingUrl), oxa::result::Ok);
    // The facade goes first, then the test's only reference, so the pending request alone keeps
    // the session alive. The record below shows that the session could still process the answer
    // without its facade.
    m_facade.Reset();
    session.Reset();
    EXPECT_THAT(m_host.statistics.Cloud(), IsEmpty());
    // The join makes the thread's work, including any last release of the session on it, complete
    // before the statistics are read.
    std::thread cloud([&] { ASSERT_TRUE(m_host.cloud.AnswerOldest()); });
    cloud.join();
    EXPECT_THAT(m_host.statistics.Cloud(), SizeIs(1));
}

// Cloud answers come on their own thread while the host adds URLs and asks for the verdict on
// two others, and lets the session go before the last answer.
TEST_F(MailSessionTest, CloudAnswersRaceTheSessionsCallsAndItsLastRelease)
{
    // Used for both the URLs added and the answers given. The two must agree: the cloud thread
    // waits for a pending request each time and would wait for ever if one URL were not posted.
    constexpr int Urls = 24;
    m_host.settings.SetCloudWaitTimeout(0);
    m_host.engine.Answer(EngineDetection(1));
    m_host.cloud.Hold(true);
    auto session = Create(DatabaseCloudHeuristic);

    std::thread cloud([&] {
        for (int answered = 0; answered < Urls; ++answered) {
            // Blocks until a request is there, so each pass of the loop answers one instead of
            // finding the queue empty.
            m_host.cloud.WaitForPending(1);
            m_host.cloud.AnswerOldest();
        }
    });
    std::atomic<bool> adding{true};
    std::thread asker([&] {
        while (adding.load()) {
            Verdict verdict;
            EXPECT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
        }
    });
    for (int url = 0; url < Urls; ++url) {
        // Only the last is phishing, so that every URL goes to the cloud before anything is found.
        const std::string text =
            url + 1 == Urls ? CloudPhishingUrl : "http://u" + std::to_string(url) + ".example.net/";
        EXPECT_EQ(session->AddUrl(text.c_str()), oxa::result::Ok);
    }
    // The order matters: the asker uses the session through a reference to this variable, so it
    // has to end before Reset. The cloud thread touches only the host and may go on answering
    // after the release.
    adding = false;
    asker.join();
    session.Reset();
    cloud.join();
    EXPECT_THAT(m_host.cloud.Posted(), SizeIs(Urls));
    EXPECT_THAT(m_host.statistics.Cloud(), SizeIs(1));
    // Whether a record goes depends on the race: the asker may not have queried the engine before
    // the cloud's detection is stored, so none is as right as one, but two would break the
    // once-only rule.
    EXPECT_THAT(m_host.statistics.MailHeuristic(), SizeIs(::testing::Le(1U)));
}

using MailSessionTrace = ScriptedTraceTest<MailSessionTest>;
using MailTraceCase = MailSessionTrace::Case;

TEST_P(MailSessionTrace, TellsWhatTheSessionDid)
{
    RunScript();
}

// Each case is a name, a script and the traces expected from it. The lambdas capture nothing, so a
// script reaches the host and the factory only through the test passed to it.
INSTANTIATE_TEST_SUITE_P(
    Scripts, MailSessionTrace,
    ::testing::Values(
        MailTraceCase{"DatabaseUrl",
                      [](MailSessionTrace& test) {
                          // The session lives only until the end of this statement and no verdict
                          // is asked for, so both the detection and its statistics are traced
                          // without GetVerdict.
                          EXPECT_EQ(test.Create(DatabaseOnly)->AddUrl(DatabaseBlackUrl), oxa::result::Ok);
                      },
                      {"MailSessionProxy::AddUrl. Phishing(database): " + std::string(DatabaseBlackUrl),
                       "MailSessionProxy::SendDeterministicStatistics url = " + std::string(DatabaseBlackUrl)}},
        MailTraceCase{"DatabaseSender",
                      [](MailSessionTrace& test) {
                          EXPECT_EQ(test.Create(DatabaseOnly)->SetObjectOrigin(PhishingSender), oxa::result::Ok);
                      },
                      {std::string("MailSessionProxy::SetObjectOrigin. Phishing(database): ") + DatabaseBlackDomain}},
        MailTraceCase{"Cloud",
                      [](MailSessionTrace& test) {
                          // A phishing answer is traced with detect = 1 and a clean one, as in the
                          // next case, with detect = 0.
                          const auto session = test.Create(DatabaseCloud);
                          EXPECT_EQ(session->AddUrl(CloudPhishingUrl), oxa::result::Ok);
                          EXPECT_EQ(VerdictOf(*session), CloudPhishing);
                      },
                      {"MailSessionProxy::AnalyzingUrlDone url = " + std::string(CloudPhishingUrl) + ", detect = 1",
                       "MailSessionProxy::SendCloudStatistics url = " + std::string(CloudPhishingUrl),
                       DeterministicAnswer}},
        MailTraceCase{"Heuristic",
                      [](MailSessionTrace& test) {
                          // Scripted before the session exists. The cloud's clean answer leaves
                          // the verdict to the engine, and the finished request lets the heuristic
                          // record go.
                          test.Host().engine.Answer(EngineDetection(0));
                          const auto session = test.Create(DatabaseCloudHeuristic);
                          EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
                          EXPECT_EQ(VerdictOf(*session), HeuristicPhishing);
                      },
                      {"MailSessionProxy::AnalyzingUrlDone url = " + std::string(UnknownUrl) + ", detect = 0",
                       "anti_phishing_facade::MailSessionProxy::GetVerdict: Heuristic AntiPhishing",
                       "MailSessionProxy::SendHeuristicStatisticOnce"}}),
    MailSessionTrace::Name);

} // namespace
} // namespace wz::tests
