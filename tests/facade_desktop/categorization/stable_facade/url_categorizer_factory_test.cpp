// The stable URL categorizer factory as the host creates it, over a fake categorizer facade whose
// URL categorizers answer what each test says: how sources become the facade's masks, how the
// facade's verdicts become stable results, and how the facade and the translation fail.
#include "facade_desktop/categorization/stable_facade/url_categorizer_factory.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "wz/categorization/facade.h"
#include "wz/categorization/stable_facade.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace wz::tests {
namespace {

namespace facade = categorization::web_content_categorizer_facade;
using facade::CategoryEntry;
using facade::ConclusiveCategoryReason;
using facade::OptionalVerdict;
using facade::PossibleCategoryReason;
using facade::WhitelistReason;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using web_content_categorizer::stable_facade::Category;
using web_content_categorizer::stable_facade::IUrlCategorizer;
using web_content_categorizer::stable_facade::IUrlCategorizerFactory;
using web_content_categorizer::stable_facade::Reason;
using web_content_categorizer::stable_facade::UrlCategorizationResult;
using web_content_categorizer::stable_facade::UrlCategorizerFactory;

constexpr auto FailedPrecondition = static_cast<oxa::result_t>(0x80000072U);
// An arbitrary failure for the fakes to return. It differs from the codes the factory produces
// itself, so seeing it again proves that it was passed on, and it appears in the traces as
// 0x8000006a.
constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);
constexpr auto BadText = static_cast<oxa::result_t>(0x80000046U);
constexpr const char* Url = "http://www.example.org/";

// What the facade's URL categorizer answers.
struct Answer
{
    // Untouched, the answer is a success with a default verdict, which is enough for tests that
    // look at the URL alone.
    oxa::result_t code = oxa::result::Ok;
    OptionalVerdict verdict;
};

// NOLINTBEGIN(bugprone-exception-escape): the fakes keep what they are asked, which may allocate.
class FakeCategorizer final : public host::HostObject<facade::IUrlCategorizer2>
{
public:
    oxa::result_t GetVerdict(const oxa::string16_t& url, OptionalVerdict& verdict) noexcept override
    {
        // Noted before the failure check, so that failing calls are counted too, and copied into
        // an owned string because the view is tied to the caller's text.
        asked.emplace_back(url.view());
        if (oxa::Failed(answer.code)) {
            return answer.code;
        }
        // Reached on success alone: a failing answer leaves the caller's verdict as it was, even
        // if the test filled in a verdict next to the code.
        verdict = answer.verdict;
        return oxa::result::Ok;
    }

    Answer answer;
    std::vector<std::u16string> asked;
};

// What a CreateUrlCategorizer call was given.
struct Creation
{
    // The source bits as they arrived, after the translation from the stable source number.
    std::uint32_t mask;
    // What the events sink answered to an event, and to a query for its own interface.
    oxa::result_t eventAnswer;
    oxa::result_t queryAnswer;

    // Equality and printing let a whole list of calls be matched with ElementsAre and shown
    // readably when it differs.
    friend bool operator==(const Creation&, const Creation&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Creation& creation)
    {
        return out << "{mask " << creation.mask << ", " << creation.eventAnswer << ", " << creation.queryAnswer << '}';
    }
};

// The call expected for a mask when a sink was given that accepts an event and answers to its own
// interface. A call without a sink compares unequal, because its two answers stay Unexpected.
constexpr Creation WithSilentEvents(std::uint32_t mask)
{
    return {mask, oxa::result::Ok, oxa::result::Ok};
}

// Lends out its one member categorizer by reference count instead of allocating, so a test can set
// the answer before or after creation, and the fixture can see a leaked reference as a count above
// zero.
class FakeFactory final : public host::HostObject<facade::IUrlCategorizerFactory2>
{
public:
    oxa::result_t CreateUrlCategorizer(std::uint32_t sourceMask, facade::ICategorizationEvents2* events,
                                       facade::IUrlCategorizer2** made) noexcept override
    {
        // Unexpected stands until a sink has really answered, which makes a null sink visible in
        // the comparison.
        Creation creation{sourceMask, oxa::result::Unexpected, oxa::result::Unexpected};
        if (events != nullptr) {
            // The sink is tried out during the call, while the caller surely still holds it. The
            // reference gained by the query is dropped with the pointer at the end of this block.
            creation.eventAnswer = events->OnCategorized({oxa::string16_t(u"http://x.example/"), {}});
            oxa::objptr_t<oxa::IObject> offered;
            creation.queryAnswer = events->QueryInterface(facade::ICategorizationEvents2::Iid, offered.ReceiveObject());
        }
        // Recorded ahead of both refusals below, so a refused source still shows which mask it
        // became.
        asked.push_back(creation);
        if (oxa::Failed(failure)) {
            return failure;
        }
        // As the facade does: no source is a failed precondition.
        if (sourceMask == 0) {
            return FailedPrecondition;
        }
        // The caller receives a reference of its own and will release it. Without this the count
        // would fall below zero.
        categorizer.AddRef();
        *made = &categorizer;
        return oxa::result::Ok;
    }
    oxa::result_t CreateAsyncUrlCategorizer(std::uint32_t /*sourceMask*/,
                                            facade::IUrlCategorizerAsync2** /*categorizer*/) noexcept override
    {
        // The stable factory is expected to use the synchronous creation, so a call that strayed
        // here would fail its test.
        return oxa::result::NotImplemented;
    }

    FakeCategorizer categorizer;
    oxa::result_t failure = oxa::result::Ok;
    std::vector<Creation> asked;
};

class FakeFacade final : public host::HostObject<facade::IWebContentCategorizer2>
{
public:
    oxa::result_t GetUrlCategorizerFactory(facade::IUrlCategorizerFactory2** made) noexcept override
    {
        // Lets a test fail the second step of making the stable factory: the facade was found, but
        // does not give out its own factory.
        if (oxa::Failed(failure)) {
            return failure;
        }
        factory.AddRef();
        *made = &factory;
        return oxa::result::Ok;
    }
    oxa::result_t GetSessionFactory(facade::ISessionFactory2** /*factory*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    FakeFactory factory;
    oxa::result_t failure = oxa::result::Ok;
};

// NOLINTEND(bugprone-exception-escape)

std::string Describe(const UrlCategorizationResult& result)
{
    // Turns a result into one line, so that a mismatch is readable. Order and repeats are part of
    // the text and therefore of the comparison; an empty result reads "white-listed by [ ],
    // categories [ ]".
    std::ostringstream text;
    text << "white-listed by [";
    for (const Reason reason : result.whitelistReasons) {
        text << ' ' << static_cast<std::uint32_t>(reason);
    }
    text << " ], categories [";
    for (const Category& category : result.categories) {
        text << ' ' << category.category << '/' << static_cast<std::uint32_t>(category.reason);
    }
    text << " ]";
    return text.str();
}

UrlCategorizationResult Stable(const std::vector<Reason>& reasons, const std::vector<Category>& categories)
{
    // Adds the entries just as listed, without sorting or merging, so an expected result must
    // already be written in the order the translation produces.
    UrlCategorizationResult result;
    for (const Reason reason : reasons) {
        result.whitelistReasons.push_back(reason);
    }
    for (const Category& category : categories) {
        result.categories.push_back(category);
    }
    return result;
}

OptionalVerdict Present(const std::vector<WhitelistReason>& reasons, const std::vector<CategoryEntry>& conclusive,
                        const std::vector<CategoryEntry>& possible = {})
{
    // The leading 1 marks the verdict as present. The "absent" case takes the verdict out of such
    // an answer and pairs it with 0 instead.
    OptionalVerdict answer{1, {}};
    for (const WhitelistReason reason : reasons) {
        answer.verdict.whitelistedReasons.push_back(reason);
    }
    for (const CategoryEntry& entry : conclusive) {
        answer.verdict.conclusiveCategories.push_back(entry);
    }
    for (const CategoryEntry& entry : possible) {
        answer.verdict.possibleCategories.push_back(entry);
    }
    return answer;
}

// An entry carries its reason as a plain signed byte, and the list it sits in tells which
// enumeration it belongs to. Possible categories store theirs the same way.
constexpr CategoryEntry Conclusive(std::uint32_t category, ConclusiveCategoryReason reason)
{
    return {category, static_cast<std::int8_t>(reason)};
}

constexpr auto ByDatabase = ConclusiveCategoryReason::UrlDatabase;
constexpr auto ByCloud = ConclusiveCategoryReason::Cloud;

// Holds the facade, its factory and its categorizer as plain members for the whole test. The code
// under test merely borrows references to them, and the destructor checks that each one came back.
class StableCategorizerFactory : public ::testing::Test
{
protected:
    StableCategorizerFactory()
    {
        // Must happen before a stable factory is made, because its creation looks the facade up in
        // the locator.
        m_host.locator.Publish<facade::IWebContentCategorizer2>(&m_facade);
    }
    ~StableCategorizerFactory() override
    {
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        // The one reference left is the locator's. The facade's factory and categorizer were not
        // published, so nothing may hold them once the test's own pointers are gone.
        EXPECT_EQ(m_facade.References(), 1);
        EXPECT_EQ(m_facade.factory.References(), 0);
        EXPECT_EQ(m_facade.factory.categorizer.References(), 0);
    }

    // Returns the code of CreateInstance unchecked, for the tests in which creation fails.
    // Factory() is the variant for tests that need it to succeed.
    oxa::result_t CreateFactory(oxa::objptr_t<IUrlCategorizerFactory>& factory)
    {
        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(oxa::GetClassObjectFactory<UrlCategorizerFactory>(&m_host.locator, classFactory.Receive()),
                  oxa::result::Ok);
        return classFactory->CreateInstance(&m_host.locator, IUrlCategorizerFactory::Iid, factory.ReceiveObject());
    }
    oxa::objptr_t<IUrlCategorizerFactory> Factory()
    {
        oxa::objptr_t<IUrlCategorizerFactory> factory;
        EXPECT_EQ(CreateFactory(factory), oxa::result::Ok);
        return factory;
    }
    oxa::objptr_t<IUrlCategorizer> Categorizer()
    {
        oxa::objptr_t<IUrlCategorizer> categorizer;
        // The stable factory is a temporary that is released at the end of this statement, so the
        // categorizer has to work on without its creator.
        EXPECT_EQ(Factory()->CreateUrlCategorizer(4, categorizer.Receive()), oxa::result::Ok);
        // Forgets the creation made here, so that a test sees just the calls it causes itself.
        m_facade.factory.asked.clear();
        return categorizer;
    }
    // Picks the error records in the order they were traced; records of other levels do not
    // disturb the tests.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_host.tracer.Records()) {
            if (record.level == oxa::trace_level::Error) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }

    // Published in the locator, so declared before it.
    FakeFacade m_facade;
    host::CoreServices m_host;
    // Counted after the host services are built and before a test makes its first object.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
};

// Pairs a stable source number with the facade mask it must become. Only the source is printed,
// which is enough to tell the cases apart.
struct SourceCase
{
    std::uint32_t source;
    std::uint32_t mask;

    friend std::ostream& operator<<(std::ostream& out, const SourceCase& tested)
    {
        return out << tested.source;
    }
};

class StableSources : public StableCategorizerFactory, public ::testing::WithParamInterface<SourceCase>
{};

// The facade hears of no event through the categorizer: the sink it is given ignores them.
TEST_P(StableSources, BecomeTheFacadesMaskWithSilentEvents)
{
    const auto& [source, mask] = GetParam();
    oxa::objptr_t<IUrlCategorizer> categorizer;

    // The factory is again a temporary, gone before the checks below run.
    ASSERT_EQ(Factory()->CreateUrlCategorizer(source, categorizer.Receive()), oxa::result::Ok);

    EXPECT_TRUE(categorizer);
    EXPECT_THAT(m_facade.factory.asked, ElementsAre(WithSilentEvents(mask)));
}

// Stable sources are consecutive numbers, not bits. 3 is not the union of 1 and 2, which would be
// the cloud cache and the cloud, but the local source with the cloud cache; 4 is the local source
// with the cloud.
INSTANTIATE_TEST_SUITE_P(EverySource, StableSources,
                         ::testing::Values(SourceCase{0, facade::source::Local},
                                           SourceCase{1, facade::source::CloudCache},
                                           SourceCase{2, facade::source::Cloud},
                                           SourceCase{3, facade::source::Local | facade::source::CloudCache},
                                           SourceCase{4, facade::source::Local | facade::source::Cloud}));

TEST_F(StableCategorizerFactory, AnotherSourceIsRefusedByTheFacade)
{
    const auto factory = Factory();
    // 5 is the first number past the known sources and 0xFFFFFFFF the largest. Both become mask 0,
    // and the refusal is the facade's: the recorded calls show that the stable factory did ask.
    for (const std::uint32_t source : {5U, 0xFFFFFFFFU}) {
        oxa::objptr_t<IUrlCategorizer> categorizer;
        EXPECT_EQ(factory->CreateUrlCategorizer(source, categorizer.Receive()), FailedPrecondition) << source;
        EXPECT_FALSE(categorizer);
    }
    EXPECT_THAT(m_facade.factory.asked, ElementsAre(WithSilentEvents(0), WithSilentEvents(0)));
}

TEST_F(StableCategorizerFactory, AFailingFacadeFailsTheCreation)
{
    // The failure is set on the facade's factory, so making the stable factory still succeeds and
    // the error appears when a categorizer is asked for.
    m_facade.factory.failure = HostFailure;
    oxa::objptr_t<IUrlCategorizer> categorizer;

    EXPECT_EQ(Factory()->CreateUrlCategorizer(0, categorizer.Receive()), HostFailure);

    EXPECT_FALSE(categorizer);
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("CheckResultFailedException - 0x8000006a")));
}

TEST_F(StableCategorizerFactory, CreatesNothingIntoAMissingOrFilledOutput)
{
    const auto factory = Factory();
    // Categorizer() clears the recorded calls, so the empty list at the end covers exactly the two
    // refused calls below.
    const auto held = Categorizer();
    // A borrowed pointer that fills the output without owning a reference. Had the call
    // overwritten it, the new categorizer's reference would be lost and the fixture's counts would
    // not balance.
    IUrlCategorizer* categorizer = held.Get();

    EXPECT_EQ(factory->CreateUrlCategorizer(0, nullptr), FailedPrecondition);
    EXPECT_EQ(factory->CreateUrlCategorizer(0, &categorizer), FailedPrecondition);

    EXPECT_EQ(categorizer, held.Get());
    // The output is checked first: a refused call does not get as far as the facade.
    EXPECT_THAT(m_facade.factory.asked, IsEmpty());
}

TEST_F(StableCategorizerFactory, CannotBeMadeWithoutTheFacadesFactory)
{
    oxa::objptr_t<IUrlCategorizerFactory> factory;
    // First the facade is found but fails to give its factory.
    m_facade.failure = HostFailure;
    EXPECT_EQ(CreateFactory(factory), HostFailure);
    EXPECT_FALSE(factory);

    // Now the lookup itself fails. The facade's failure is still set, so getting NotFound shows
    // that the locator is asked before the facade. The two traces also name different exceptions
    // for the two steps.
    m_host.locator.Fail(facade::IWebContentCategorizer2::Iid, oxa::result::NotFound);
    EXPECT_EQ(CreateFactory(factory), oxa::result::NotFound);
    EXPECT_FALSE(factory);
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("CheckResultFailedException - 0x8000006a"),
                                      HasSubstr("GetInterfaceException - 0x8000004c")));
}

// An answer of the facade and the stable result it must become. The description doubles as the
// name of the test.
struct VerdictCase
{
    const char* what;
    OptionalVerdict answer;
    UrlCategorizationResult result;

    friend std::ostream& operator<<(std::ostream& out, const VerdictCase& tested)
    {
        return out << tested.what;
    }
};

class StableVerdicts : public StableCategorizerFactory, public ::testing::WithParamInterface<VerdictCase>
{};

// The caller's result starts filled, so that what the translation leaves behind shows.
TEST_P(StableVerdicts, KeepOnlyWhiteListReasonsAndConclusiveCategories)
{
    const auto& [what, answer, expected] = GetParam();
    // The fake reads its answer at the time of the call, so it does not matter that the
    // categorizer is made afterwards.
    m_facade.factory.categorizer.answer = {oxa::result::Ok, answer};
    const auto categorizer = Categorizer();
    UrlCategorizationResult result = Stable({Reason::Cloud}, {{99, Reason::Cloud}});

    ASSERT_EQ(categorizer->GetVerdict(Url, result), oxa::result::Ok);

    // Both sides are compared as text, which makes order and repeats count.
    EXPECT_EQ(Describe(result), Describe(expected));
    EXPECT_THAT(m_facade.factory.categorizer.asked, ElementsAre(u"http://www.example.org/"));
}

// White-list reasons keep their order and repeats, while categories are renumbered, merged and
// sorted. 8 and 9, both by cloud, become a single 28. 15 by cloud becomes 35 and lands after the
// 35 by database, although it came first. The same category with two reasons stays two entries, as
// 7 by database and by cloud become two of 27. In the longest case twelve entries shrink to nine.
INSTANTIATE_TEST_SUITE_P(
    EveryVerdict, StableVerdicts,
    ::testing::Values(
        VerdictCase{"absent", {0, Present({WhitelistReason::Cloud}, {Conclusive(4, ByCloud)}).verdict}, Stable({}, {})},
        VerdictCase{"empty", Present({}, {}), Stable({}, {})},
        VerdictCase{"white-list reasons in order with repeats",
                    Present({WhitelistReason::Cloud, WhitelistReason::UrlDatabase, WhitelistReason::Cloud}, {}),
                    Stable({Reason::Cloud, Reason::UrlDatabase, Reason::Cloud}, {})},
        VerdictCase{"categories that become one", Present({}, {Conclusive(8, ByCloud), Conclusive(9, ByCloud)}),
                    Stable({}, {{28, Reason::Cloud}})},
        VerdictCase{"renumbered categories sorted again",
                    Present({}, {Conclusive(15, ByCloud), Conclusive(35, ByDatabase)}),
                    Stable({}, {{35, Reason::UrlDatabase}, {35, Reason::Cloud}})},
        VerdictCase{"every renumbered category",
                    Present({}, {Conclusive(1, ByDatabase), Conclusive(2, ByDatabase), Conclusive(3, ByDatabase),
                                 Conclusive(7, ByDatabase), Conclusive(8, ByDatabase), Conclusive(9, ByDatabase),
                                 Conclusive(10, ByDatabase), Conclusive(11, ByDatabase), Conclusive(14, ByDatabase),
                                 Conclusive(15, ByDatabase), Conclusive(16, ByDatabase), Conclusive(22, ByCloud)}),
                    Stable({}, {{1, Reason::UrlDatabase},
                                {3, Reason::UrlDatabase},
                                {16, Reason::UrlDatabase},
                                {22, Reason::UrlDatabase},
                                {22, Reason::Cloud},
                                {27, Reason::UrlDatabase},
                                {28, Reason::UrlDatabase},
                                {34, Reason::UrlDatabase},
                                {35, Reason::UrlDatabase}})},
        VerdictCase{
            "a site of local and cloud categories",
            Present({}, {Conclusive(3, ByCloud), Conclusive(7, ByDatabase), Conclusive(7, ByCloud),
                         Conclusive(16, ByDatabase)}),
            Stable({},
                   {{3, Reason::Cloud}, {16, Reason::UrlDatabase}, {27, Reason::UrlDatabase}, {27, Reason::Cloud}})},
        VerdictCase{"no possible category",
                    Present({WhitelistReason::UrlDatabase}, {Conclusive(4, ByDatabase)},
                            {{5, static_cast<std::int8_t>(PossibleCategoryReason::Heuristic)}}),
                    Stable({Reason::UrlDatabase}, {{4, Reason::UrlDatabase}})}),
    [](const auto& testInfo) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so "white-list
        // reasons in order with repeats" becomes "white_list_reasons_in_order_with_repeats". A new
        // description with other punctuation needs its own replacement here.
        std::string name = testInfo.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// A heuristic category or a missing reason has no stable code: the verdict fails, whatever else it
// holds.
TEST_F(StableCategorizerFactory, AReasonWithoutAStableCodeFailsTheVerdict)
{
    const auto categorizer = Categorizer();
    // The first answer puts a translatable category ahead of the heuristic one, and the last does
    // the same with white-list reasons: one bad entry is enough, wherever it stands.
    for (const OptionalVerdict& answer :
         {Present({}, {Conclusive(4, ByDatabase), Conclusive(9, ConclusiveCategoryReason::Heuristic)}),
          Present({}, {Conclusive(4, ConclusiveCategoryReason::NoReason)}),
          Present({WhitelistReason::Cloud, WhitelistReason::NoReason}, {})}) {
        m_facade.factory.categorizer.answer = {oxa::result::Ok, answer};
        UrlCategorizationResult result;
        EXPECT_EQ(categorizer->GetVerdict(Url, result), FailedPrecondition);
    }
    // One error for each answer. The trace speaks of an invalid argument, while the caller gets
    // the failed precondition.
    EXPECT_THAT(Errors(),
                ElementsAre(HasSubstr("RuntimeError - Invalid argument"), HasSubstr("RuntimeError - Invalid argument"),
                            HasSubstr("RuntimeError - Invalid argument")));
}

TEST_F(StableCategorizerFactory, AFailingFacadeCategorizerFailsTheVerdict)
{
    // A verdict is set beside the failing code, but the fake returns before handing it over, so
    // the code alone decides the outcome.
    m_facade.factory.categorizer.answer = {HostFailure, Present({}, {Conclusive(4, ByCloud)})};
    const auto categorizer = Categorizer();
    UrlCategorizationResult result;

    EXPECT_EQ(categorizer->GetVerdict(Url, result), HostFailure);
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("CheckResultFailedException - 0x8000006a")));
}

// The URL reaches the facade as UTF-16; a null one as an empty URL, and text that is no UTF-8
// not at all.
TEST_F(StableCategorizerFactory, HandsTheUrlOnAsUtf16)
{
    const auto categorizer = Categorizer();
    UrlCategorizationResult result;

    // Three letters of two bytes each. D0 BF, for example, gives 0x10 shifted left by 6 plus 0x3F,
    // which is U+043F.
    EXPECT_EQ(categorizer->GetVerdict("http://\xD0\xBF\xD1\x80\xD0\xB8.example/", result), oxa::result::Ok);
    EXPECT_EQ(categorizer->GetVerdict(nullptr, result), oxa::result::Ok);
    EXPECT_EQ(categorizer->GetVerdict("", result), oxa::result::Ok);
    // The byte FF cannot occur in UTF-8, so the conversion fails before the facade is called.
    EXPECT_EQ(categorizer->GetVerdict("http://\xFF.example/", result), BadText);

    // Three entries for four calls: the null and the empty URL both arrive as empty text, and the
    // malformed one is missing.
    EXPECT_THAT(m_facade.factory.categorizer.asked, ElementsAre(u"http://\u043F\u0440\u0438.example/", u"", u""));
}

} // namespace
} // namespace wz::tests
