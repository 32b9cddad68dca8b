// The threat view factory as the host creates it, naming both threats through the host's
// localization manager over a table of texts: which texts a view holds, what it asks the host
// for, and how a missing text or a failing manager fails it.
#include "facade_desktop/categorization/threat_view/threat_view_factory.h"
#include "host/core_services.h"
#include "host/localization.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "localization_manager/localization_manager.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "tests/support/trace_cursor.h"
#include "tests/support/watched_localization.h"
#include "wz/categorization/threat_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace wz::tests {
namespace {

using categorization::threat_view::IThreatView;
using categorization::threat_view::IThreatViewFactory;
using categorization::threat_view::ThreatViewFactory;
using localization_manager::IParamResolver;
using test::LocalizerRequest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr auto FailedPrecondition = static_cast<oxa::result_t>(0x80000072U);
constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);
constexpr std::uint32_t English = 8;
constexpr std::uint32_t Arabic = 10;
// A culture kind that reads as -1 when signed.
constexpr std::uint32_t AllBitsSet = 0xFFFFFFFFU;

// The same key also exists in a second scope with another text, so a lookup in the wrong scope
// would show. The English text keeps a placeholder that must come through unexpanded, and the
// empty Arabic text must count as present.
host::LocalizationTable ThreatTexts()
{
    host::LocalizationTable texts;
    auto& scope = texts[u"wz_categorization_threat"];
    scope[English] = {{u"malware", u"Malware at {Timestamp}"}, {u"phishing", u"Phishing"}};
    scope[Arabic] = {{u"malware", u""}, {u"phishing", u"تصيّد"}};
    texts[u"wz_categorization_wcc"][English] = {{u"malware", u"not a threat text"}};
    return texts;
}

host::LocalizationTable IncompleteTexts()
{
    host::LocalizationTable texts;
    // Only the first of the two texts exists, so a view that accepted half of its texts would be
    // noticed.
    texts[u"wz_categorization_threat"][English] = {{u"malware", u"Malware"}};
    return texts;
}

// Owned copies of both texts, so they can be compared after the view's strings are gone.
struct Names
{
    std::u16string malware;
    std::u16string phishing;

    friend bool operator==(const Names&, const Names&) = default;
};

Names NamesOf(IThreatView& view)
{
    // Both outputs start filled. An empty text from the view therefore has to be written, and
    // cannot be mistaken for an output that was left alone.
    oxa::string16_t malware(u"before");
    oxa::string16_t phishing(u"before");
    EXPECT_EQ(view.GetMalwareText(malware), oxa::result::Ok);
    EXPECT_EQ(view.GetPhishingText(phishing), oxa::result::Ok);
    return {std::u16string(malware.view()), std::u16string(phishing.view())};
}

// Leaves the creation's code to the caller and lets go of the class factory on return.
oxa::result_t CreateThroughClassFactory(oxa::IServiceLocator* locator, oxa::objptr_t<IThreatViewFactory>& made)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    EXPECT_EQ(oxa::GetClassObjectFactory<ThreatViewFactory>(locator, factory.Receive()), oxa::result::Ok);
    return factory->CreateInstance(locator, IThreatViewFactory::Iid, made.ReceiveObject());
}

// The members are built in the order they are declared, and the factory comes last on purpose:
// making it needs the host services, and the object count must be taken before it exists.
class ThreatViewFactoryTest : public ::testing::Test
{
protected:
    ThreatViewFactoryTest() : m_factory(CreateFactory())
    {}
    ~ThreatViewFactoryTest() override
    {
        // Released by hand, because members are destroyed after this body and the factory would
        // still be counted as a live object.
        m_factory.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        // The manager is passed to each call and not published in the locator, so no reference at
        // all may remain.
        EXPECT_EQ(m_localization.References(), 0);
    }

    // As the class table creates it.
    oxa::objptr_t<IThreatViewFactory> CreateFactory()
    {
        oxa::objptr_t<IThreatViewFactory> factory;
        EXPECT_EQ(CreateThroughClassFactory(&m_host.locator, factory), oxa::result::Ok);
        return factory;
    }

    oxa::result_t Create(std::uint32_t culture, oxa::objptr_t<IThreatView>& view)
    {
        // The two strings are arbitrary marks that must turn up unchanged in the request to the
        // manager.
        return m_factory->CreateThreatView(&m_localization, {culture, "xx-XX", "yy"}, view.Receive());
    }

    test::WatchedLocalization m_localization{ThreatTexts()};
    host::CoreServices m_host;
    // Reads the host's tracer, so it has to be declared after the host services.
    test::TraceCursor m_traces{m_host.tracer};
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<IThreatViewFactory> m_factory;
};

// Each call asks anew, in its own culture; the texts come as the host has them, an empty one too,
// and with no parameter resolved.
TEST_F(ThreatViewFactoryTest, HoldsBothTextsOfTheCallersCulture)
{
    oxa::objptr_t<IThreatView> english;
    oxa::objptr_t<IThreatView> arabic;

    ASSERT_EQ(Create(English, english), oxa::result::Ok);
    ASSERT_EQ(Create(Arabic, arabic), oxa::result::Ok);

    EXPECT_EQ(NamesOf(*english), (Names{u"Malware at {Timestamp}", u"Phishing"}));
    EXPECT_EQ(NamesOf(*arabic), (Names{u"", u"تصيّد"}));
    const auto requests = m_localization.Requests();
    // One request for each view, although a view holds two texts. Stops here on another count,
    // since the first request is indexed next.
    ASSERT_EQ(requests.size(), 2U);
    // The address cannot be known beforehand, so it is taken from the first request, and the
    // second must carry the same one.
    IParamResolver* const resolver = requests[0].resolver;
    EXPECT_NE(resolver, nullptr);
    EXPECT_THAT(requests, ElementsAre(LocalizerRequest{u"wz_categorization_threat", English, "xx-XX", "yy", resolver,
                                                       oxa::result::NotImplemented},
                                      LocalizerRequest{u"wz_categorization_threat", Arabic, "xx-XX", "yy", resolver,
                                                       oxa::result::NotImplemented}));
}

TEST_F(ThreatViewFactoryTest, AMissingTextFailsTheView)
{
    // A manager of its own for this test. The fixture checks just m_localization, so this one's
    // references are checked at the end here.
    test::WatchedLocalization incomplete(IncompleteTexts());
    oxa::objptr_t<IThreatView> view;

    // The malware text is found and the phishing text is not: one gap fails the whole view, and
    // the output stays empty.
    EXPECT_EQ(m_factory->CreateThreatView(&incomplete, {English, {}, {}}, view.Receive()), oxa::result::NotFound);

    EXPECT_FALSE(view);
    EXPECT_THAT(m_traces.Take({oxa::trace_level::Error}),
                ElementsAre(::testing::Field(&host::TraceRecord::text, HasSubstr("CheckResultFailedException"))));
    EXPECT_EQ(incomplete.References(), 0);
}

// The culture's kind is traced as a signed number.
TEST_F(ThreatViewFactoryTest, AFailingManagerIsTracedWithScopeAndCulture)
{
    m_localization.Fail(HostFailure);
    oxa::objptr_t<IThreatView> view;

    // All 32 bits set read as -1 in a signed number, which is what the trace below must show.
    EXPECT_EQ(Create(AllBitsSet, view), HostFailure);

    EXPECT_FALSE(view);
    const auto errors = m_traces.Take({oxa::trace_level::Error});
    // Two records in this order: first the scope and culture of the failed request, then the
    // exception that carries the code.
    ASSERT_EQ(errors.size(), 2U);
    EXPECT_EQ(errors[0].text, "GetLocalizer failed. Scope: wz_categorization_threat, culture: -1");
    EXPECT_THAT(errors[1].text, HasSubstr("CheckResultFailedException - 0x8000006a"));
}

TEST_F(ThreatViewFactoryTest, RefusesAMissingManagerOrAMissingOrFilledOutput)
{
    oxa::objptr_t<IThreatView> held;
    ASSERT_EQ(Create(English, held), oxa::result::Ok);
    // Drops the request made for the held view, so that the empty list at the end speaks of the
    // refused calls alone.
    m_localization.ForgetRequests();
    IThreatView* view = held.Get();

    // The output already holds a view; it must be refused and left pointing to the same one.
    EXPECT_EQ(m_factory->CreateThreatView(&m_localization, {English, {}, {}}, &view), FailedPrecondition);
    EXPECT_EQ(view, held.Get());
    EXPECT_EQ(m_factory->CreateThreatView(&m_localization, {English, {}, {}}, nullptr), FailedPrecondition);
    // Empties the output, so that the null manager is the one remaining reason to refuse the next
    // call.
    view = nullptr;
    EXPECT_EQ(m_factory->CreateThreatView(nullptr, {English, {}, {}}, &view), FailedPrecondition);
    EXPECT_EQ(view, nullptr);
    EXPECT_THAT(m_localization.Requests(), IsEmpty());
}

} // namespace
} // namespace wz::tests
