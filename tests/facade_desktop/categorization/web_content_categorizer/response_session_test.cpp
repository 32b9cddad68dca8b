// The page sessions that the core hands out: what reaches the engine's content session, how the
// verdict is composed from the engine session and the finance answer taken once at creation, and
// the final verdict that is traced and reported once, when the session goes.
#include "core_test_host.h"
#include "host/tracer.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/categorization/categorizer_core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace wz::test {
namespace {

using finance_engine::SiteKind;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Exercises page sessions through a fixture that publishes both engines and constructs the core
// for on-demand start, so that the first session made fetches them. A test sets the fake engines'
// answers, makes a session, then asks for verdicts or drops the last reference. The finance answer
// has to be in place before the session is made, while the page verdict may change up to the drop.
// Dropping a session asks the engine once more, so the request counts are the explicit GetVerdict
// calls plus one per session dropped.
constexpr const char* Url = "http://news.example.org/today";

class PageCategorization : public CoreTest
{
protected:
    PageCategorization()
    {
        PublishEngines();
        EXPECT_EQ(Construct(OnDemand), oxa::result::Ok);
    }

    // The tracer keeps its records for the whole test, so callers take the difference of two
    // counts to see what one step added.
    std::size_t Errors() const
    {
        std::size_t errors = 0;
        for (const host::TraceRecord& record : m_host.tracer.Records()) {
            errors += record.level == 300 ? 1 : 0;
        }
        return errors;
    }
};

TEST_F(PageCategorization, HandsTheRequestAndThePageToTheEngineUnchanged)
{
    // Two codes other than Ok, so that the expectations below show the session handing on the
    // engine's own code. WantsContent also has to write its answer, as wants goes from 0 to 1
    // although False is returned.
    m_engine.wantsContentCode = oxa::result::False;
    m_engine.addContentCode = EngineFailure;
    oxa::objptr_t<web::ISession> session;
    const web::ResponseSessionRequest request{oxa::string8_t(Url), oxa::string8_t("text/html"), 77};
    ASSERT_EQ(CreateSession(session, request, {web::ContentCode::Script, 1}), oxa::result::Ok);
    EXPECT_THAT(m_engine.ContentSessions(), ElementsAre(ContentSessionQuestion{Url, "text/html", 77, 3, 1}));
    EXPECT_THAT(m_finance.Asked(), ElementsAre(FakeFinanceEngine::Question{Url, {}}));

    std::uint8_t wants = 0;
    EXPECT_EQ(session->WantsContent(1234, &wants), oxa::result::False);
    EXPECT_EQ(wants, 1);
    const std::string page = "<html>bank</html>";
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the page's bytes
    EXPECT_EQ(session->AddContent(reinterpret_cast<const std::uint8_t*>(page.data()),
                                  static_cast<std::uint32_t>(page.size())),
              EngineFailure);
    EXPECT_THAT(m_engine.WantsContentCalls(), ElementsAre(1234U));
    EXPECT_EQ(m_engine.AddedContent(), page);
}

TEST_F(PageCategorization, ComposesTheVerdictOfTheContentSoFarWithTheFinanceAnswerOfItsCreation)
{
    m_finance.sites[Url].kind = SiteKind::Shop;
    const auto session = Session(Url);
    // Emptied after creation: a session that asked the finance engine again would find no shop
    // here and lose {20, 1} from both verdicts below.
    m_finance.sites.clear();

    m_engine.pageVerdict = {0, {{9, 2}}, {{11, 1}}};
    // Filled beforehand to show that GetVerdict replaces what it is given: {3, 1} and the flag 1
    // are gone afterwards, and the second call drops {9, 2} and {11, 1} in the same way.
    web::Verdict verdict{1, {{3, 1}}, {}};
    EXPECT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, (web::Verdict{0, {{9, 2}, {20, 1}}, {{11, 1}}}));

    m_engine.pageVerdict = {1, {}, {}};
    EXPECT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, (web::Verdict{1, {{20, 1}}, {}}));
    EXPECT_EQ(m_engine.PageVerdictRequests(), 2U);
    EXPECT_EQ(m_finance.Asked().size(), 1U);
}

TEST_F(PageCategorization, ReportsTheFinalVerdictWithTheFinanceCategoryOnceWhenItGoes)
{
    m_finance.sites[Url].kind = SiteKind::Bank;
    auto session = Session(Url, &m_subscriber);
    m_engine.pageVerdict = {0, {{9, 2}}, {}};
    web::Verdict verdict;
    EXPECT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_THAT(m_subscriber.Categorizations(), IsEmpty());

    // Changed after the last GetVerdict. The report carries category 4, so the final verdict is
    // asked for at the release and not kept from the earlier call.
    m_engine.pageVerdict = {0, {{9, 2}, {4, 1}}, {}};
    session.Reset();

    EXPECT_EQ(m_engine.PageVerdictRequests(), 2U);
    EXPECT_THAT(m_subscriber.Categorizations(), ElementsAre(Categorization{Url, {0, {{9, 2}, {4, 1}, {17, 1}}, {}}}));
    EXPECT_THAT(m_host.tracer.Records(),
                Contains(host::TraceRecord{
                    700, "ResponseSession final verdict url=http://news.example.org/today verdict= { whitelisted: 0, "
                         "conclusiveCategories:  [  { category: 9, reason: 2 } ,  { category: 4, reason: 1 } ,  { "
                         "category: 17, reason: 1 } ] , possibleCategories:  [  ]  } "}));
}

TEST_F(PageCategorization, ASessionNeverAskedStillReportsOnceAndMayOutliveTheCore)
{
    m_engine.pageVerdict = {1, {}, {}};
    auto session = Session(Url, &m_subscriber);
    // Has no subscriber but still asks the engine for its final verdict, which makes two requests
    // against one report.
    auto silent = Session(Url);
    m_core.Reset();
    session.Reset();
    silent.Reset();

    EXPECT_EQ(m_engine.PageVerdictRequests(), 2U);
    EXPECT_THAT(m_subscriber.Categorizations(), ElementsAre(Categorization{Url, {1, {}, {}}}));
}

TEST_F(PageCategorization, AFinalVerdictWithPossibleCategoriesAloneIsNotReported)
{
    m_engine.pageVerdict = {0, {}, {{9, 1}}};
    Session(Url, &m_subscriber).Reset();

    EXPECT_EQ(m_engine.PageVerdictRequests(), 1U);
    EXPECT_THAT(m_subscriber.Categorizations(), IsEmpty());
}

TEST_F(PageCategorization, AVerdictThatCannotBeComposedFailsAndItsFinalReportIsDropped)
{
    struct Case
    {
        const char* name;
        oxa::result_t pageVerdictCode;
        categorization_engine::Verdict found;
        SiteKind site;
        oxa::result_t code;
    };
    // Reason 3 and site kind 4 lie outside the translation tables. Kind 4 does not stop the
    // session from being made; it is refused when a verdict is composed.
    const Case cases[] = {
        {"engine session", EngineFailure, {0, {{9, 1}}, {}}, SiteKind::NotFinancial, EngineFailure},
        {"engine reason", oxa::result::Ok, {0, {{9, 3}}, {}}, SiteKind::NotFinancial, FailedPrecondition},
        // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as an engine may answer it
        {"finance kind", oxa::result::Ok, {0, {{9, 1}}, {}}, static_cast<SiteKind>(4), FailedPrecondition},
    };
    for (const auto& [name, pageVerdictCode, found, site, code] : cases) {
        m_engine.pageVerdictCode = pageVerdictCode;
        m_engine.pageVerdict = found;
        m_finance.sites[Url].kind = site;
        auto session = Session(Url, &m_subscriber);
        const std::size_t errors = Errors();

        web::Verdict verdict;
        EXPECT_EQ(session->GetVerdict(&verdict), code) << name;
        session.Reset();

        // One record at level 300 for GetVerdict and one for the final verdict at the release. The
        // count before was taken after creation, so creation adds nothing to it.
        EXPECT_EQ(Errors() - errors, 2U) << name;
    }
    EXPECT_THAT(m_subscriber.Categorizations(), IsEmpty());
}

} // namespace
} // namespace wz::test
