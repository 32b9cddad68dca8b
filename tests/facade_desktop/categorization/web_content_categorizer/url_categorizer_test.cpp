// The URL categorizers that the core hands out: the engine's verdict translated, the finance
// engine's category added behind it, and the engine's verdict alone reported to the subscriber
// when it is white-listed or conclusive; how each failure ends a categorization; and the core over
// the module's engine stub.
#include "core_test_host.h"
#include "facade_desktop/categorization/engine_stub/web_content_categorizer.h"
#include "host/service_locator.h"
#include "host/tracer.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "wz/categorization/categorizer_core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wz::test {
namespace {

using finance_engine::SiteKind;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives URL categorization through the core's factory, first with both fake engines and at the
// end with the engine stub. A test sets the engines' answers, makes a categorizer with or without
// a subscriber, and compares the verdict, the reports and the trace. A failure of the engine or of
// its translation ends the call with no report and no finance question, while a finance failure
// fails the call but does not hold back the report. The fakes and the tracer keep their state for
// a whole test, so the tests that loop over cases reset it, count differences or use a fresh
// subscriber.
constexpr const char* Url = "http://shop.example.com/cart";

class UrlCategorization : public CoreTest
{
protected:
    UrlCategorization()
    {
        PublishEngines();
        EXPECT_EQ(Construct(OnDemand), oxa::result::Ok);
    }

    static oxa::result_t Categorize(web::IUrlCategorizer& categorizer, web::Verdict& verdict, const char* url = Url)
    {
        const oxa::string8_t text(url);
        return categorizer.Categorize(&text, &verdict);
    }
    std::vector<host::TraceRecord> Traced(std::uint32_t level) const
    {
        std::vector<host::TraceRecord> traced;
        for (const host::TraceRecord& record : m_host.tracer.Records()) {
            if (record.level == level) {
                traced.push_back(record);
            }
        }
        return traced;
    }
};

TEST_F(UrlCategorization, AddsTheFinanceCategoryAndReportsWhatTheEngineFoundAlone)
{
    m_engine.urlVerdicts[Url] = {0, {{7, 1}}, {{9, 1}}};
    m_finance.sites[Url].kind = SiteKind::PaymentSystem;
    const auto categorizer = UrlCategorizer(&m_subscriber);

    // Filled beforehand, so that the result shows Categorize replacing the flag and both lists.
    // The engine's {7, 1} comes first, PaymentSystem adds {16, 1} behind it, and the report holds
    // {7, 1} without 16.
    web::Verdict verdict{1, {{3, 2}}, {{5, 1}}};
    ASSERT_EQ(Categorize(*categorizer, verdict), oxa::result::Ok);

    EXPECT_EQ(verdict, (web::Verdict{0, {{7, 1}, {16, 1}}, {{9, 1}}}));
    EXPECT_THAT(m_subscriber.Categorizations(), ElementsAre(Categorization{Url, {0, {{7, 1}}, {{9, 1}}}}));
    // Asked with an answer at not financial.
    EXPECT_THAT(m_finance.Asked(), ElementsAre(FakeFinanceEngine::Question{Url, {}}));
    EXPECT_THAT(m_host.tracer.Records(),
                Contains(host::TraceRecord{700, "UrlCategorizer url=http://shop.example.com/cart verdict= { "
                                                "whitelisted: 0, conclusiveCategories:  [  { category: 7, reason: 1 } "
                                                ",  { category: 16, reason: 1 } ] , possibleCategories:  [  { "
                                                "category: 9, reason: 1 } ]  } "}));
}

struct ReportCase
{
    const char* name;
    categorization_engine::Verdict found;
    web::Verdict verdict;
    SiteKind site;
    bool reported;
};

TEST_F(UrlCategorization, ReportsOnlyAWhiteListedOrConclusiveEngineVerdict)
{
    // The bank row is the telling one: its verdict holds the conclusive entry {17, 1}, yet nothing
    // is reported because the engine itself found nothing. White-listing does not keep the shop's
    // {20, 1} out, and a conclusive entry with reason 0 is enough for a report.
    const ReportCase cases[] = {
        {"nothing", {}, {}, SiteKind::NotFinancial, false},
        {"a bank alone", {}, {0, {{17, 1}}, {}}, SiteKind::Bank, false},
        {"possible alone", {0, {}, {{9, 1}}}, {0, {}, {{9, 1}}}, SiteKind::NotFinancial, false},
        {"white-listed", {1, {}, {}}, {1, {{20, 1}}, {}}, SiteKind::Shop, true},
        {"conclusive", {0, {{4, 0}}, {}}, {0, {{4, 0}}, {}}, SiteKind::NotFinancial, true},
    };
    for (const auto& [name, found, expected, site, reported] : cases) {
        RecordingSubscriber subscriber;
        m_engine.urlVerdicts[Url] = found;
        m_finance.sites[Url].kind = site;
        web::Verdict verdict;
        // The categorizer is a temporary that ends with this statement, so it is gone before the
        // row's subscriber is destroyed.
        EXPECT_EQ(Categorize(*UrlCategorizer(&subscriber), verdict), oxa::result::Ok) << name;
        EXPECT_EQ(verdict, expected) << name;
        EXPECT_EQ(subscriber.Categorizations().size(), reported ? 1U : 0U) << name;
    }
}

TEST_F(UrlCategorization, TracesAFailingSubscriberAndGoesOn)
{
    m_engine.urlVerdicts[Url] = {0, {{7, 1}}, {}};
    m_subscriber.code = EngineFailure;
    const auto categorizer = UrlCategorizer(&m_subscriber);

    web::Verdict verdict;
    EXPECT_EQ(Categorize(*categorizer, verdict), oxa::result::Ok);
    // The second call shows that a subscriber that failed once is still notified, which makes two
    // records at level 800. The reused verdict holds {7, 1} once, not twice.
    EXPECT_EQ(Categorize(*categorizer, verdict), oxa::result::Ok);

    EXPECT_EQ(verdict, (web::Verdict{0, {{7, 1}}, {}}));
    EXPECT_EQ(Traced(800), std::vector<host::TraceRecord>(2, {800, "Failed to emit notification event"}));
    EXPECT_THAT(Traced(300), IsEmpty());
}

// One row: arrange breaks a single step of an otherwise working setup, and the two flags tell how
// far the categorization got before it failed.
struct FailureCase
{
    const char* name;
    std::function<void(FakeCategorizationEngine&, FakeFinanceEngine&)> arrange;
    oxa::result_t code;
    bool reported;
    bool financeAsked;
};

TEST_F(UrlCategorization, FailsWithTheStepThatFailed)
{
    // Reason 2 is valid for a conclusive entry but not for a possible one, so {9, 2} fails the
    // second row although {7, 1} could be translated. In the last row the finance engine does
    // answer, and its kind 4 is refused when the category is looked up.
    const FailureCase cases[] = {
        {"engine", [](auto& engine, auto&) { engine.categorizeCode = EngineFailure; }, EngineFailure, false, false},
        {"engine reason", [](auto& engine, auto&) { engine.urlVerdicts[Url] = {0, {{7, 1}}, {{9, 2}}}; },
         FailedPrecondition, false, false},
        {"finance", [](auto&, auto& finance) { finance.categorizeCode = EngineFailure; }, EngineFailure, true, true},
        {"finance kind",
         // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as an engine may answer it
         [](auto&, auto& finance) { finance.sites[Url].kind = static_cast<SiteKind>(4); }, FailedPrecondition, true,
         true},
    };
    for (const auto& [name, arrange, code, reported, financeAsked] : cases) {
        FakeCategorizationEngine& engine = m_engine;
        FakeFinanceEngine& finance = m_finance;
        // Restores the working setup before the row's own change. The fakes keep their state, so
        // the failing categorizeCode of the first row would otherwise end the later rows at the
        // engine too.
        engine.urlVerdicts[Url] = {0, {{7, 1}}, {}};
        engine.categorizeCode = oxa::result::Ok;
        finance.categorizeCode = oxa::result::Ok;
        finance.sites.clear();
        arrange(engine, finance);
        const std::size_t financeQuestions = finance.Asked().size();
        RecordingSubscriber subscriber;

        web::Verdict verdict;
        EXPECT_EQ(Categorize(*UrlCategorizer(&subscriber), verdict), code) << name;

        EXPECT_EQ(subscriber.Categorizations().size(), reported ? 1U : 0U) << name;
        EXPECT_EQ(finance.Asked().size() - financeQuestions, financeAsked ? 1U : 0U) << name;
    }
    EXPECT_EQ(Traced(300).size(), std::size(cases));
}

TEST_F(UrlCategorization, EachCategorizerReportsToItsOwnSubscriberAndMayOutliveTheCore)
{
    m_engine.urlVerdicts[Url] = {0, {{7, 1}}, {}};
    RecordingSubscriber other;
    const auto first = UrlCategorizer(&m_subscriber);
    const auto second = UrlCategorizer(&other);
    const auto silent = UrlCategorizer();
    // The categorizers have to work on without the core. They share one engine, which sees 1 + 2 +
    // 1 = 4 URLs, while the reports split into one and two and the categorizer without a
    // subscriber adds none.
    m_core.Reset();

    web::Verdict verdict;
    EXPECT_EQ(Categorize(*first, verdict), oxa::result::Ok);
    EXPECT_EQ(Categorize(*second, verdict), oxa::result::Ok);
    EXPECT_EQ(Categorize(*second, verdict), oxa::result::Ok);
    EXPECT_EQ(Categorize(*silent, verdict), oxa::result::Ok);

    EXPECT_EQ(m_subscriber.Categorizations().size(), 1U);
    EXPECT_EQ(other.Categorizations().size(), 2U);
    EXPECT_EQ(m_engine.CategorizedUrls().size(), 4U);
}

TEST_F(CoreTest, OverTheEngineStubFindsNothingInAnyUrlOrPage)
{
    const auto stub = oxa::CreateInstance<categorization_engine::IWebContentCategorizer,
                                          categorization_engine::WebContentCategorizer>(&m_host.locator);
    // The stub is published in a second locator made over the host's, so m_host.locator itself
    // stays without an engine.
    host::ServiceLocator locator(&m_host.locator);
    locator.Publish(stub.Get());
    const auto stubbed = oxa::CreateInstance<core::IConstruct, core::WebContentCategorizer>(&locator);
    // Finance is off because no finance engine is published, and with it on the first use would
    // fail with NotFound.
    const core::Settings settings{OnDemand, 0};
    ASSERT_EQ(stubbed->Construct(&settings), oxa::result::Ok);

    oxa::objptr_t<web::IUrlCategorizer> categorizer;
    ASSERT_EQ(oxa::query_interface_cast<web::IUrlCategorizerFactory>(stubbed.Get())
                  ->CreateUrlCategorizer(&m_subscriber, categorizer.Receive()),
              oxa::result::Ok);
    const oxa::string8_t url(Url);
    // The flag and both lists are filled, so equality with a default verdict proves that they were
    // overwritten. Below, wants starts at 1 for the same reason.
    web::Verdict verdict{1, {{7, 1}}, {{9, 1}}};
    EXPECT_EQ(categorizer->Categorize(&url, &verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, web::Verdict{});

    const web::ResponseSessionRequest request{url, {}, 0};
    const web::ContentKind kind;
    oxa::objptr_t<web::ISession> session;
    ASSERT_EQ(oxa::query_interface_cast<web::ISessionFactory>(stubbed.Get())
                  ->CreateResponseSession(&request, &kind, &m_subscriber, session.Receive()),
              oxa::result::Ok);
    std::uint8_t wants = 1;
    EXPECT_EQ(session->WantsContent(0, &wants), oxa::result::Ok);
    EXPECT_EQ(wants, 0);
    verdict = {1, {{7, 1}}, {}};
    EXPECT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, web::Verdict{});
    // Released before the subscriber is checked, because a session reports at its end and an
    // earlier look would miss it.
    session.Reset();

    EXPECT_THAT(m_subscriber.Categorizations(), IsEmpty());
    EXPECT_THAT(m_host.tracer.Records(),
                Contains(host::TraceRecord{700, "UrlCategorizer url=http://shop.example.com/cart verdict= { "
                                                "whitelisted: 0, conclusiveCategories:  [  ] , possibleCategories:  "
                                                "[  ]  } "}));
}

} // namespace
} // namespace wz::test
