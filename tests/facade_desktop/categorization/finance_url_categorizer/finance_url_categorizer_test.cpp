// The finance categorizer as a host creates it (through its class factory) over the host's finance
// engine: it passes the engine's answers on, and traces and passes on its failures.
#include "facade_desktop/categorization/finance_url_categorizer/finance_url_categorizer.h"
#include "host/core_services.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "tests/facade_desktop/categorization/web_content_categorizer/categorization_engine_fakes.h"
#include "wz/categorization/finance_url_categorizer.h"
#include "wz/categorization/finance_url_categorizer_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace wz::test {
namespace {

namespace finance = categorization::finance_url_categorizer;
using services::categorization::finance_url_categorizer::IFinanceUrlCategorizer;
using services::categorization::finance_url_categorizer::UrlInfo;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* Url = "http://bank.example.com/login";

// The engine is declared before the host services, so the locator that holds a reference to it is
// destroyed first. Each test decides whether the engine is published, which lets one of them
// create without it.
class FinanceCategorizer : public ::testing::Test
{
protected:
    // The categorizer has to go before the counts are read: while alive it would itself show up as
    // a live module object.
    ~FinanceCategorizer() override
    {
        m_categorizer.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        // The locator's own.
        EXPECT_EQ(m_engine.References(), m_published ? 1 : 0);
    }

    // Hands the creation's code back instead of asserting it, so that a refused creation can be
    // tested too. The class factory is released on return, which leaves m_categorizer as the one
    // thing to let go of later.
    oxa::result_t Create()
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(oxa::GetClassObjectFactory<finance::FinanceUrlCategorizer>(&m_host.locator, factory.Receive()),
                  oxa::result::Ok);
        return factory->CreateInstance(&m_host.locator, IFinanceUrlCategorizer::Iid, m_categorizer.ReceiveObject());
    }
    // ASSERT_EQ needs a function returning void and leaves just this function when it fails, not
    // the test that called it.
    void PublishAndCreate()
    {
        m_host.locator.Publish<finance_engine::IFinanceUrlCategorizer>(&m_engine);
        // Tells the destructor to expect one reference on the engine instead of none.
        m_published = true;
        ASSERT_EQ(Create(), oxa::result::Ok);
    }

    FakeFinanceEngine m_engine;
    host::CoreServices m_host;
    // A baseline rather than zero, so that objects counted before the test do not disturb the
    // comparison.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<IFinanceUrlCategorizer> m_categorizer;
    bool m_published = false;
};

TEST_F(FinanceCategorizer, IsNotMadeWithoutTheEngine)
{
    // Nothing was published, so the locator's missing engine surfaces as the code of
    // CreateInstance itself.
    EXPECT_EQ(Create(), oxa::result::NotFound);
    EXPECT_FALSE(m_categorizer);
}

TEST_F(FinanceCategorizer, AnswersItsOwnInterfaceAndNotTheEngines)
{
    PublishAndCreate();
    // Id 0 and the categorizer's own id must both lead to the very same pointer.
    for (const oxa::iid_t iid : {oxa::iid_t{0}, IFinanceUrlCategorizer::Iid}) {
        oxa::objptr_t<oxa::IObject> found;
        EXPECT_EQ(m_categorizer->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok);
        EXPECT_EQ(static_cast<void*>(found.Get()), m_categorizer.Get());
    }
    // Starts non-null, so that the null check below proves that a refused query clears its output.
    void* found = &m_engine;
    EXPECT_EQ(m_categorizer->QueryInterface(finance_engine::IFinanceUrlCategorizer::Iid, &found),
              oxa::result::NoInterface);
    EXPECT_EQ(found, nullptr);
}

TEST_F(FinanceCategorizer, PassesTheEnginesAnswerOn)
{
    m_engine.sites[Url] = {finance_engine::SiteKind::Shop, oxa::string8_t("Example Shop"),
                           oxa::string8_t("example.com")};
    PublishAndCreate();

    // Each field differs from the engine's answer, so a field that was not overwritten would break
    // the comparison.
    UrlInfo info{finance_engine::SiteKind::Bank, oxa::string8_t("old"), oxa::string8_t("old.example")};
    EXPECT_EQ(m_categorizer->CategorizeUrl(Url, &info), oxa::result::Ok);

    EXPECT_EQ(info, m_engine.sites[Url]);
    // Asked with an answer at not financial.
    EXPECT_THAT(m_engine.Asked(), ElementsAre(FakeFinanceEngine::Question{Url, {}}));
    EXPECT_THAT(m_host.tracer.Records(), IsEmpty());
}

TEST_F(FinanceCategorizer, TracesAFailingEngineAndAnswersItsCodeLeavingTheAnswerAlone)
{
    // The trace expected at the end of this test shows this code as 0x80000046.
    m_engine.categorizeCode = oxa::result::InvalidArgument;
    PublishAndCreate();

    const UrlInfo untouched{finance_engine::SiteKind::Bank, oxa::string8_t("old"), oxa::string8_t("old.example")};
    UrlInfo info = untouched;
    EXPECT_EQ(m_categorizer->CategorizeUrl(Url, &info), oxa::result::InvalidArgument);

    EXPECT_EQ(info, untouched);
    const auto records = m_host.tracer.Records();
    // Stops the test here if there is no record, because the lines below index the first one.
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, 300U);
    EXPECT_THAT(records[0].text, HasSubstr("facade_desktop/categorization/finance_url_categorizer/"
                                           "finance_url_categorizer.cpp:"));
    // The trace quotes the checked expression as it is written in the categorizer, so renaming a
    // variable or rewording the check there changes this text.
    EXPECT_THAT(records[0].text, HasSubstr("(m_engine->CategorizeUrl(url, engineUrlInfo)),(OXA_SUCCEEDED(_result))"));
    EXPECT_THAT(records[0].text, EndsWith(") failed: result = 0x80000046"));
}

TEST_F(FinanceCategorizer, PassesTheSiteKindQueryThroughUntouched)
{
    m_engine.kinds = {2};
    PublishAndCreate();

    // 7 is neither answer, so the 1 below must have been written by the call.
    std::uint8_t has = 7;
    EXPECT_EQ(m_categorizer->HasSitesOfKind(2, &has), oxa::result::Ok);
    EXPECT_EQ(has, 1);
    // A result other than Ok has to arrive as it is, together with the 0 for kind 3, which the
    // engine does not list.
    m_engine.hasSitesCode = oxa::result::False;
    EXPECT_EQ(m_categorizer->HasSitesOfKind(3, &has), oxa::result::False);
    EXPECT_EQ(has, 0);
    // Unlike a failing CategorizeUrl, a failure here is passed on without a trace, as the empty
    // record list shows.
    m_engine.hasSitesCode = oxa::result::InvalidState;
    EXPECT_EQ(m_categorizer->HasSitesOfKind(2, &has), oxa::result::InvalidState);
    EXPECT_THAT(m_host.tracer.Records(), IsEmpty());
}

} // namespace
} // namespace wz::test
