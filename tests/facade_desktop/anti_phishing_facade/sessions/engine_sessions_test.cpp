// The sessions with the real heuristic engine module, which the heuristic component loads from the
// stand-in host's storage: a phrase split over two chunks of a page, a mail body in another charset
// than UTF-8, and a silent phrase.
#include "../../anti_phishing/heuristic/heuristic_test_host.h"
#include "facade_desktop/anti_phishing/heuristic/anti_phishing.h"
#include "facade_desktop/anti_phishing_facade/sessions/anti_phishing_session_facade.h"
#include "host/service_locator.h"
#include "internal/oxa/io/memory_io.h"
#include "internal/oxa/object_client.h"
#include "oxa/io.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/vector.h"
#include "session_test_fixture.h"
#include "session_test_host.h"
#include "wz/anti_phishing/heuristic.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing_facade/sessions.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace wz::tests {
namespace {

using anti_phishing_facade::IHttpSession;
using anti_phishing_facade::IHttpSessionFactory;
using anti_phishing_facade::IMailSession;
using anti_phishing_facade::IMailSessionFactory;
using anti_phishing_facade::MailPlainUrlInfo;
using anti_phishing_facade::PlainUrlAnalyzerSettings;
using ::testing::ElementsAre;

// Heuristics without the cloud: the engine's answer is the only one that can turn a page or mail
// in these tests into a detection.
constexpr std::uint32_t DatabaseHeuristic = 1;

// "При" in UTF-8 is D0 9F D1 80 D0 B8; in windows-1251 it is CF F0 E8.
constexpr std::string_view EngineDatabase =
    "phrase\tsign in to your bank\tbank.example.com\t0.93\t90\t133485408000000000\n"
    "phrase\t\\xD0\\x9F\\xD1\\x80\\xD0\\xB8\tbank.example.net\t0.8\t80\t133485408000000000\n"
    "phrase\tverify your mailbox\tmail.example.com\t0.5\t50\t133485408000000000\tsilent\n";

oxa::objptr_t<oxa::IIO> Body(std::string_view bytes)
{
    oxa::memory_io::VectorIO* created = nullptr;
    EXPECT_EQ(oxa::memory_io::CreateVectorIO(&created), oxa::result::Ok);
    // The stream takes over the reference that the create call handed out, so it is released once,
    // with the stream. `created` stays usable for Init below because `stream` keeps the object
    // alive.
    auto stream = oxa::objptr_t<oxa::IIO>::Adopt(created);
    oxa::bytes_t content;
    for (const char byte : bytes) {
        // Byte by byte, because char may be signed: "\xCF" can read as -49, and the cast turns it
        // back into 207, which is 0xCF.
        content.push_back(static_cast<std::uint8_t>(byte));
    }
    EXPECT_EQ(created->Init(content), oxa::result::Ok);
    return stream;
}

bool Append(IHttpSession& session, std::string_view bytes)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data()); // NOLINT: the body's bytes
    const heuristic::ByteRange chunk{begin, begin + bytes.size()};
    // Starts as "no more", so a call that answers Ok without writing the flag makes the caller's
    // EXPECT_TRUE fail.
    std::uint8_t needMoreData = 0;
    EXPECT_EQ(session.AppendDataWithAnswer(&chunk, &needMoreData), oxa::result::Ok);
    return needMoreData != 0;
}

class EngineSessionTest : public SessionTest
{
protected:
    // The order matters: the database is in the folder before the engine is constructed, and the
    // engine is published before the facade is created, because the facade takes its factories
    // once, at creation.
    EngineSessionTest()
    {
        HeuristicHost::Content(m_engineHost.folder.Path() / "root" / "components" / "heuristic", EngineDatabase);
        m_engine = oxa::CreateInstance<heuristic::IAntiPhishingService, anti_phishing::heuristic::AntiPhishing>(
            m_engineHost.Locator());
        const auto settings = Settings(AtOnce);
        EXPECT_EQ(
            oxa::query_interface_cast<anti_phishing::heuristic::IConstruct2>(m_engine.Get())->Construct(&settings),
            oxa::result::Ok);
        m_locator.Publish<heuristic::IAntiPhishingService>(m_engine.Get());
        const auto facade =
            oxa::CreateInstance<IMailSessionFactory, anti_phishing_facade::AntiPhishingSessionFacade>(&m_locator);
        // `facade` is a local that goes when the constructor ends, so the fixture keeps a
        // reference of its own. The tests reach both factories through this one object.
        m_facade = oxa::objptr_t<oxa::IObject>(facade.Get());
    }
    ~EngineSessionTest() override
    {
        // m_facade belongs to the base class and would otherwise be destroyed after m_locator,
        // m_engine and m_engineHost, which the facade was made from.
        m_facade.Reset();
    }

    oxa::objptr_t<IHttpSession> CreateHttp(std::uint32_t mode)
    {
        oxa::objptr_t<IHttpSession> session;
        const PlainUrlAnalyzerSettings settings = SessionSettings(mode);
        // No response description, so no charset is declared and the chunks reach the engine
        // unconverted.
        EXPECT_EQ(FacadeAs<IHttpSessionFactory>()->CreateHttpSession(UnknownUrl, Level, nullptr, &settings, nullptr,
                                                                     session.Receive()),
                  oxa::result::Ok);
        return session;
    }
    oxa::objptr_t<IMailSession> CreateMail(std::uint32_t mode)
    {
        oxa::objptr_t<IMailSession> session;
        const PlainUrlAnalyzerSettings settings = SessionSettings(mode);
        const MailPlainUrlInfo info{oxa::string8_t("198.51.100.5"), 1, ClientProcess};
        EXPECT_EQ(FacadeAs<IMailSessionFactory>()->CreateMailSession(Level, &info, &settings, session.Receive()),
                  oxa::result::Ok);
        return session;
    }

    // Members go in reverse order: first the locator, then the engine, and last this host, whose
    // folder holds the engine's database. Keep it declared before m_engine.
    HeuristicHost m_engineHost;
    oxa::objptr_t<heuristic::IAntiPhishingService> m_engine;
    // The facade's own: the real engine, and the test host's services for the rest.
    host::ServiceLocator m_locator{m_host.Locator()};
};

// The phrase "sign in to your bank" is cut after "to", so neither chunk holds it whole. It is
// found only if the engine carries text over from one chunk to the next.
TEST_F(EngineSessionTest, PhraseSplitOverTwoChunksIsFound)
{
    {
        const auto session = CreateHttp(DatabaseHeuristic);
        EXPECT_TRUE(Append(*session, "<p>Please sign in to"));
        EXPECT_TRUE(Append(*session, " your bank today</p>"));
        EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
        Verdict verdict;
        EXPECT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
        EXPECT_EQ(verdict, HeuristicPhishing);
    }
    // Read after the inner scope, as the session announces its verdict when it goes. The target is
    // the one on the phrase's line in EngineDatabase.
    EXPECT_THAT(m_host.events.http.All(),
                ElementsAre(HttpVerdictEvent{UnknownUrl, HeuristicPhishing, "bank.example.com"}));
}

TEST_F(EngineSessionTest, MailBodyInAnotherCharsetIsReadAsUtf8)
{
    const auto converted = CreateMail(DatabaseHeuristic);
    // CF F0 E8 becomes D0 9F D1 80 D0 B8, the second phrase of the database. The temporary stream
    // lives until the call has returned.
    EXPECT_EQ(converted->AppendBody("windows-1251", Body("\xCF\xF0\xE8").Get()), oxa::result::Ok);
    Verdict verdict;
    EXPECT_EQ(converted->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, HeuristicPhishing);

    // The same bytes declared as UTF-8 are not the phrase.
    const auto unconverted = CreateMail(DatabaseHeuristic);
    EXPECT_EQ(unconverted->AppendBody("utf-8", Body("\xCF\xF0\xE8").Get()), oxa::result::Ok);
    EXPECT_EQ(unconverted->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, NotDetected);
}

TEST_F(EngineSessionTest, SilentPhraseBlocksOnlyWhereSilentVerdictsAreAccepted)
{
    for (const std::uint8_t accept : {std::uint8_t{0}, std::uint8_t{1}}) {
        // The facade already exists here, so the changed setting has to reach the session created
        // next. With 0 the silent phrase ends as NotDetected, with 1 as HeuristicPhishing.
        m_host.settings.AcceptSilentVerdicts(accept);
        const auto session = CreateHttp(DatabaseHeuristic);
        EXPECT_TRUE(Append(*session, "please verify your mailbox"));
        EXPECT_EQ(session->EndOfData(), oxa::result::Ok);
        Verdict verdict;
        EXPECT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
        EXPECT_EQ(verdict, accept != 0 ? HeuristicPhishing : NotDetected) << static_cast<int>(accept);
    }
}

} // namespace
} // namespace wz::tests
