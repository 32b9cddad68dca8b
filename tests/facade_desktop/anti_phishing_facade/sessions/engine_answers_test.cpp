// How the sessions take what the heuristic engine answers: a factory or a session handed out
// without an object, or with a failure that left something in the pointer, fails the creation and
// is never released; a failing engine call fails the session's call with the engine's code, except
// where it only feeds a statistics record.
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "session_test_fixture.h"
#include "session_test_host.h"
#include "wz/anti_phishing_facade/sessions.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace wz::tests {
namespace {

using anti_phishing_facade::HttpResponseDescription;
using anti_phishing_facade::IHttpSession;
using anti_phishing_facade::IHttpSessionFactory;
using anti_phishing_facade::IMailSession;
using anti_phishing_facade::IMailSessionFactory;
using anti_phishing_facade::MailPlainUrlInfo;
using anti_phishing_facade::PlainUrlAnalyzerSettings;
using anti_phishing_facade::VerdictDetails;
using ::testing::SizeIs;

constexpr std::uint32_t DatabaseHeuristic = 1;
constexpr std::uint32_t DatabaseCloudHeuristic = 3;
constexpr std::uint32_t ValidLevel = 2;
constexpr auto EngineFailure = static_cast<oxa::result_t>(0x80000045U);
// A success code other than 0, which the session hands on as it stands.
constexpr oxa::result_t EngineNotice = 1;

heuristic::ByteRange Chunk(std::string_view bytes)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data()); // NOLINT: the body's bytes
    return {begin, begin + bytes.size()};
}

class EngineAnswerTest : public SessionTest
{
protected:
    oxa::result_t CreateHttp(oxa::objptr_t<IHttpSession>& session, std::uint32_t mode = DatabaseHeuristic)
    {
        const PlainUrlAnalyzerSettings settings = SessionSettings(mode);
        return FacadeAs<IHttpSessionFactory>()->CreateHttpSession(UnknownUrl, ValidLevel, &m_description, &settings,
                                                                  nullptr, session.Receive());
    }
    oxa::result_t CreateMail(oxa::objptr_t<IMailSession>& session, std::uint32_t mode = DatabaseHeuristic)
    {
        const PlainUrlAnalyzerSettings settings = SessionSettings(mode);
        return FacadeAs<IMailSessionFactory>()->CreateMailSession(ValidLevel, &m_info, &settings, session.Receive());
    }
    oxa::objptr_t<IHttpSession> Http(std::uint32_t mode = DatabaseHeuristic)
    {
        oxa::objptr_t<IHttpSession> session;
        EXPECT_EQ(CreateHttp(session, mode), oxa::result::Ok);
        return session;
    }
    oxa::objptr_t<IMailSession> Mail(std::uint32_t mode = DatabaseHeuristic)
    {
        oxa::objptr_t<IMailSession> session;
        EXPECT_EQ(CreateMail(session, mode), oxa::result::Ok);
        return session;
    }

    HttpResponseDescription m_description = [] {
        HttpResponseDescription description;
        description.charset = oxa::string8_t("utf-8");
        description.processId = ClientProcess;
        return description;
    }();
    const MailPlainUrlInfo m_info{oxa::string8_t("198.51.100.5"), 1, ClientProcess};
};

struct HandOutCase
{
    const char* name;
    EngineHandOut answer;
    oxa::result_t expected;

    friend std::ostream& operator<<(std::ostream& out, const HandOutCase& tested)
    {
        return out << tested.name;
    }
};

const HandOutCase HandOuts[] = {
    {"SuccessWithoutObject", {oxa::result::Ok, false}, oxa::result::NotFound},
    {"FailureWithoutObject", {EngineFailure, false}, EngineFailure},
    {"FailureThatLeftAnObject", {EngineFailure, true}, EngineFailure},
};

class EngineHandOutTest : public EngineAnswerTest, public ::testing::WithParamInterface<HandOutCase>
{};

// The facade takes its factories once: without them it is not made.
TEST_P(EngineHandOutTest, FactoryFailsTheFacade)
{
    m_host.engine.HandOutFactories(GetParam().answer);
    EXPECT_EQ(CreateFacade(0, m_facade), GetParam().expected);
    EXPECT_FALSE(m_facade);
}

// A session the engine did not hand out fails the create call; no session is handed out, and what a
// failed call left in the pointer is not released.
TEST_P(EngineHandOutTest, SessionFailsTheCreateCall)
{
    Facade();
    m_host.engine.HandOutSessions(GetParam().answer);
    oxa::objptr_t<IHttpSession> http;
    EXPECT_EQ(CreateHttp(http), GetParam().expected);
    EXPECT_FALSE(http);
    oxa::objptr_t<IMailSession> mail;
    EXPECT_EQ(CreateMail(mail), GetParam().expected);
    EXPECT_FALSE(mail);
    EXPECT_EQ(m_host.engine.StrayReleases(), 0U);
    EXPECT_EQ(m_host.events.http.All().size(), 0U) << "a session that was never made announces nothing";
}

INSTANTIATE_TEST_SUITE_P(Answers, EngineHandOutTest, ::testing::ValuesIn(HandOuts),
                         [](const ::testing::TestParamInfo<HandOutCase>& tested) { return tested.param.name; });

// The engine's code for a chunk is the session's, whatever it is.
TEST_F(EngineAnswerTest, AppendDataAnswersTheEnginesCode)
{
    for (const oxa::result_t code : {oxa::result::Ok, EngineNotice, EngineFailure}) {
        EngineVerdict answers;
        answers.dataAnswer = code;
        m_host.engine.Answer(answers);
        const auto session = Http();
        const heuristic::ByteRange chunk = Chunk("<html>");
        std::uint8_t needMoreData = 0;
        EXPECT_EQ(session->AppendDataWithAnswer(&chunk, &needMoreData), code);
        EXPECT_EQ(needMoreData, 1);
        EXPECT_EQ(session->AppendData(&chunk), code);
    }
}

// The engine's verdict (slot 4) or its details (slot 5) failing fail the call that asked; the page
// is not decided by a failure.
TEST_F(EngineAnswerTest, HttpVerdictOrDetailsThatFailFailTheCall)
{
    EngineVerdict failingVerdict = EngineDetection(0);
    failingVerdict.verdictAnswer = EngineFailure;
    EngineVerdict failingDetails = EngineDetection(0);
    failingDetails.detailsAnswer = EngineFailure;
    for (const EngineVerdict& answers : {failingVerdict, failingDetails}) {
        m_host.engine.Answer(answers);
        const auto session = Http(DatabaseCloudHeuristic);
        Verdict verdict{7, DetectSource::Cloud};
        EXPECT_EQ(session->GetVerdict(&verdict), EngineFailure);
        EXPECT_EQ(session->EndOfData(), EngineFailure);
        EXPECT_TRUE(TracesStartingWith(oxa::trace_level::Info, "HttpSessionProxy: final verdict set").empty());
    }
    VerdictDetails details;
    EXPECT_EQ(Http()->GetVerdictDetails(&details), EngineFailure);
}

// The record's own call for the details fails after the detection was found: the page is blocked
// all the same, and no record goes.
TEST_F(EngineAnswerTest, HttpRecordWhoseDetailsFailLeavesTheDetection)
{
    EngineVerdict answers = EngineDetection(0);
    answers.detailsAnswer = EngineFailure;
    answers.detailsBeforeFailure = 1;
    m_host.engine.Answer(answers);
    const auto session = Http();
    EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
    Verdict verdict;
    EXPECT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, HeuristicPhishing);
    EXPECT_TRUE(m_host.statistics.HttpHeuristic().empty());
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Error), SizeIs(1));
}

TEST_F(EngineAnswerTest, MailUrlThatTheEngineRefusesFailsAddUrl)
{
    EngineVerdict answers;
    answers.dataAnswer = EngineFailure;
    m_host.engine.Answer(answers);
    const auto session = Mail();
    EXPECT_EQ(session->AddUrl(UnknownUrl), EngineFailure);
}

TEST_F(EngineAnswerTest, MailVerdictOrDetailsThatFailFailGetVerdict)
{
    EngineVerdict failingVerdict = EngineDetection(0);
    failingVerdict.verdictAnswer = EngineFailure;
    EngineVerdict failingDetails = EngineDetection(0);
    failingDetails.detailsAnswer = EngineFailure;
    for (const EngineVerdict& answers : {failingVerdict, failingDetails}) {
        m_host.engine.Answer(answers);
        const auto session = Mail();
        Verdict verdict{7, DetectSource::Cloud};
        EXPECT_EQ(session->GetVerdict(&verdict), EngineFailure);
    }
    EXPECT_TRUE(m_host.events.mail.All().empty());
}

// The heuristic record's fresh details fail: the record is lost, the verdict is not.
TEST_F(EngineAnswerTest, MailRecordWhoseDetailsFailLeavesTheVerdict)
{
    EngineVerdict answers = EngineDetection(0);
    answers.detailsAnswer = EngineFailure;
    answers.detailsBeforeFailure = 1;
    m_host.engine.Answer(answers);
    const auto session = Mail(DatabaseCloudHeuristic);
    EXPECT_EQ(session->AddUrl(UnknownUrl), oxa::result::Ok);
    Verdict verdict;
    EXPECT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, HeuristicPhishing);
    EXPECT_TRUE(m_host.statistics.MailHeuristic().empty());
    EXPECT_THAT(TracesStartingWith(oxa::trace_level::Info, "MailSessionProxy::SendHeuristicStatisticOnce"), SizeIs(1));
    EXPECT_THAT(m_host.Traces(oxa::trace_level::Error), SizeIs(1));
}

} // namespace
} // namespace wz::tests
