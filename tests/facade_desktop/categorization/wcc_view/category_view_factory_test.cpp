// The category view factory as the host creates it, naming categories through the host's
// localization manager over a table of texts: which names a view holds, which scope, culture and
// resolver it asks for, how a missing text or a failing manager fails it, and what its views find.
#include "facade_desktop/categorization/wcc_view/category_view_factory.h"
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
#include "oxa/vector.h"
#include "tests/support/watched_localization.h"
#include "wz/categorization/wcc_view/category_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ios>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wz::tests {
namespace {

using categorization::wcc_view::CategoryPath;
using categorization::wcc_view::CategoryViewFactory;
using categorization::wcc_view::ICategoryView;
using categorization::wcc_view::ICategoryViewFactory;
using categorization::wcc_view::IConstruct;
using categorization::wcc_view::NamedCategory;
using categorization::wcc_view::NodeTexts;
using localization_manager::IParamResolver;
using test::LocalizerRequest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The factory answers this when the manager is null, the output pointer is null, or the output
// already holds a view.
constexpr auto FailedPrecondition = static_cast<oxa::result_t>(0x80000072U);
// An arbitrary failure for the fake manager. AFailingManagerFailsTheView expects this number both
// as the returned code and, as 0x8000006a, in the traced text, so the two change together.
constexpr auto HostFailure = static_cast<oxa::result_t>(0x8000006AU);
constexpr std::uint32_t English = 8;
constexpr std::uint32_t Arabic = 10;
// The largest id. Its text is keyed _4294967295, so an id must be written as an unsigned number; a
// signed conversion would ask for _-1 and find nothing.
constexpr std::uint32_t LastId = 0xFFFFFFFFU;

// The table is keyed by scope, then by language number, then by text name, and a category's name
// is an underscore followed by its decimal id: 21 is looked up as _21. No scope has a text for 99,
// which OneMissingNameFailsTheWholeView relies on.
host::LocalizationTable CategoryTexts()
{
    host::LocalizationTable texts;
    auto& scope = texts[u"wz_categorization_wcc"];
    scope[English] = {{u"_0", u"Zero"},
                      {u"_5", u"Five"},
                      {u"_21", u"Adult content"},
                      {u"_4294967295", u"Last"},
                      // The one parameter the host knows: a resolver that answers it would change it.
                      {u"_7", u"At {Timestamp}"}};
    // Arabic has a text for 5 but none for 7, so a view in Arabic that holds both gets one Arabic
    // name and one that falls back to English.
    scope[Arabic] = {{u"_5", u"خمسة"}};
    // A neighbour whose texts a view must not take.
    texts[u"wz_categorization_threat"][English] = {{u"_9", u"Nine"}};
    return texts;
}

std::vector<std::uint32_t> Categories(ICategoryView& view)
{
    oxa::types::vector_t<std::uint32_t> ids;
    // The checks here are EXPECT because ASSERT can only be used in a function that returns void.
    // After a failure the test goes on with whatever ids came back.
    EXPECT_EQ(view.GetCategories(ids), oxa::result::Ok);
    return {ids.begin(), ids.end()};
}

// The name FindCategory gives, or "not found".
std::u16string FoundName(ICategoryView& view, std::uint32_t id)
{
    NamedCategory entry;
    const oxa::result_t code = view.FindCategory(id, entry);
    // Only NotFound becomes the marker text. Another failure code is reported by the check below,
    // so it cannot pass for a category that is merely absent.
    if (code == oxa::result::NotFound) {
        return u"not found";
    }
    EXPECT_EQ(code, oxa::result::Ok);
    EXPECT_EQ(entry.id, id);
    // The characters are copied out because entry, which owns them, ends with this function.
    return std::u16string(entry.name.view());
}

// Creation takes two steps: the class object factory is fetched first, then asked for an instance
// by interface id. The class factory's reference is given back on return, so only the one in made
// remains.
oxa::result_t CreateThroughClassFactory(oxa::IServiceLocator* locator, oxa::objptr_t<ICategoryViewFactory>& made)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    EXPECT_EQ(oxa::GetClassObjectFactory<CategoryViewFactory>(locator, factory.Receive()), oxa::result::Ok);
    return factory->CreateInstance(locator, ICategoryViewFactory::Iid, made.ReceiveObject());
}

class CategoryViewFactoryTest : public ::testing::Test
{
protected:
    CategoryViewFactoryTest() : m_factory(CreateFactory())
    {}
    ~CategoryViewFactoryTest() override
    {
        // Members are destroyed after this body has run, so without the reset the factory would
        // still be counted in the checks below. Views are locals of the test body and are already
        // gone by now.
        m_factory.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
        // The manager is a member of the fixture and is not freed by its last release. A count
        // other than zero means that a view or the factory kept or lost a reference.
        EXPECT_EQ(m_localization.References(), 0);
    }

    // As the class table creates it.
    oxa::objptr_t<ICategoryViewFactory> CreateFactory()
    {
        oxa::objptr_t<ICategoryViewFactory> factory;
        EXPECT_EQ(CreateThroughClassFactory(&m_host.locator, factory), oxa::result::Ok);
        return factory;
    }

    // Hands the ids over in the given order, repeats included, through the factory's second
    // interface. The list replaces the one before it. A failed ASSERT leaves only this helper, and
    // the calling test carries on.
    void Construct(const std::vector<std::uint32_t>& ids)
    {
        oxa::objptr_t<IConstruct> construct;
        ASSERT_EQ(m_factory->QueryInterface(IConstruct::Iid, construct.ReceiveObject()), oxa::result::Ok);
        oxa::types::vector_t<std::uint32_t> list;
        for (const std::uint32_t id : ids) {
            list.push_back(id);
        }
        EXPECT_EQ(construct->Construct(list), oxa::result::Ok);
    }
    // For tests that expect a view. Those that expect a refusal call CreateCategoryView
    // themselves, since this helper reports any code but Ok as a failure.
    oxa::objptr_t<ICategoryView> View(const helpers::ProcessCulture& culture = {English, "en-US", "en-US"})
    {
        oxa::objptr_t<ICategoryView> view;
        EXPECT_EQ(m_factory->CreateCategoryView(&m_localization, culture, view.Receive()), oxa::result::Ok);
        EXPECT_TRUE(view);
        return view;
    }
    // Picks the error records out of the host's trace. Records of other levels are left out, so a
    // test can demand an exact list without depending on them.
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

    test::WatchedLocalization m_localization{CategoryTexts()};
    host::CoreServices m_host;
    // Members are initialised in the order they are declared, so this count is taken before
    // m_factory exists. Declared after it, the count would include the factory and the
    // destructor's comparison would fail.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    // Declared last because CreateFactory, which fills it, already uses m_host.
    oxa::objptr_t<ICategoryViewFactory> m_factory;
};

TEST_F(CategoryViewFactoryTest, NamesEveryConstructedCategoryInTheGivenOrder)
{
    // The ids are neither ascending nor descending, so a view that sorted them would be noticed. 0
    // and LastId are the two ends of the range.
    Construct({21, 5, 0, LastId, 7});
    const auto view = View();

    EXPECT_THAT(Categories(*view), ElementsAre(21U, 5U, 0U, LastId, 7U));
    EXPECT_EQ(FoundName(*view, 21), u"Adult content");
    EXPECT_EQ(FoundName(*view, 5), u"Five");
    EXPECT_EQ(FoundName(*view, 0), u"Zero");
    EXPECT_EQ(FoundName(*view, LastId), u"Last");
    NamedCategory entry;
    // The argument is an id and not a position: five categories have positions 0 to 4, yet 5 gives
    // the entry named Five.
    ASSERT_EQ(view->GetCategory(5, entry), oxa::result::Ok);
    EXPECT_EQ(entry.id, 5U);
    EXPECT_EQ(std::u16string(entry.name.view()), u"Five");
}

// The culture goes to the host as it came; the resolver stands for no parameter, so a text that
// names one is shown as written.
TEST_F(CategoryViewFactoryTest, AsksTheCategoryScopeInTheCallersCultureWithAResolverOfNoParameters)
{
    Construct({5, 7});
    const auto arabic = View({Arabic, "ar-EG", "ar"});
    const auto english = View();

    EXPECT_EQ(FoundName(*arabic, 5), u"خمسة");
    EXPECT_EQ(FoundName(*arabic, 7), u"At {Timestamp}");
    EXPECT_EQ(FoundName(*english, 5), u"Five");
    const auto requests = m_localization.Requests();
    // Two views of two categories each make two requests, one per view and not one per name. The
    // ASSERT also guards the access to requests[0] below.
    ASSERT_EQ(requests.size(), 2U);
    // The resolver's address cannot be known beforehand, so it is taken from the first request.
    // Using it in both expected values also checks that the two views share one resolver.
    IParamResolver* const resolver = requests[0].resolver;
    EXPECT_NE(resolver, nullptr);
    EXPECT_THAT(requests, ElementsAre(LocalizerRequest{u"wz_categorization_wcc", Arabic, "ar-EG", "ar", resolver,
                                                       oxa::result::NotImplemented},
                                      LocalizerRequest{u"wz_categorization_wcc", English, "en-US", "en-US", resolver,
                                                       oxa::result::NotImplemented}));
}

TEST_F(CategoryViewFactoryTest, HasNoCategoriesBeforeConstruct)
{
    // Construct is not a precondition of creating a view: without it the call succeeds and the
    // view is empty.
    const auto view = View();

    EXPECT_THAT(Categories(*view), IsEmpty());
    EXPECT_EQ(FoundName(*view, 5), u"not found");
}

TEST_F(CategoryViewFactoryTest, KeepsRepeatedCategories)
{
    Construct({21, 5, 21});
    const auto view = View();

    EXPECT_THAT(Categories(*view), ElementsAre(21U, 5U, 21U));
    EXPECT_EQ(FoundName(*view, 21), u"Adult content");
}

TEST_F(CategoryViewFactoryTest, ALaterConstructChangesOnlyLaterViews)
{
    Construct({5});
    const auto earlier = View();
    // The second list takes the place of the first and is not added to it: the later view holds 21
    // and 0 without 5, while the earlier one keeps 5.
    Construct({21, 0});
    const auto later = View();

    EXPECT_THAT(Categories(*earlier), ElementsAre(5U));
    EXPECT_THAT(Categories(*later), ElementsAre(21U, 0U));
}

// The scope must name every category: one name it lacks leaves the caller without a view.
TEST_F(CategoryViewFactoryTest, OneMissingNameFailsTheWholeView)
{
    // 99 has no text and stands between two ids that do, so the failure comes after one name could
    // already be found. That name must not reach the caller in a partial view.
    Construct({5, 99, 21});
    oxa::objptr_t<ICategoryView> view;

    EXPECT_EQ(m_factory->CreateCategoryView(&m_localization, {English, {}, {}}, view.Receive()), oxa::result::NotFound);

    EXPECT_FALSE(view);
    // ElementsAre with a single matcher also demands that exactly one error was traced.
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("CheckResultFailedException - 0x8000004c")));
}

TEST_F(CategoryViewFactoryTest, AFailingManagerFailsTheView)
{
    Construct({5});
    m_localization.Fail(HostFailure);
    oxa::objptr_t<ICategoryView> view;

    EXPECT_EQ(m_factory->CreateCategoryView(&m_localization, {English, {}, {}}, view.Receive()), HostFailure);

    EXPECT_FALSE(view);
    EXPECT_THAT(Errors(), ElementsAre(HasSubstr("CheckResultFailedException - 0x8000006a")));
}

TEST_F(CategoryViewFactoryTest, RefusesAMissingManagerOrAMissingOrFilledOutput)
{
    Construct({5});
    const auto held = View();
    // Making the held view has already sent a request. Forgetting it lets the last check show that
    // none of the refused calls reached the manager.
    m_localization.ForgetRequests();
    // A borrowed pointer without a reference of its own; held keeps the view alive and releases
    // it.
    ICategoryView* view = held.Get();

    EXPECT_EQ(m_factory->CreateCategoryView(nullptr, {English, {}, {}}, &view), FailedPrecondition);
    EXPECT_EQ(m_factory->CreateCategoryView(&m_localization, {English, {}, {}}, nullptr), FailedPrecondition);
    EXPECT_EQ(m_factory->CreateCategoryView(&m_localization, {English, {}, {}}, &view), FailedPrecondition);
    // A filled output is left as it was. Overwriting it would lose the caller's view, and
    // releasing it would upset the count that held relies on.
    EXPECT_EQ(view, held.Get());
    // With an empty output, the null manager is the only reason left for the refusal.
    view = nullptr;
    EXPECT_EQ(m_factory->CreateCategoryView(nullptr, {English, {}, {}}, &view), FailedPrecondition);
    EXPECT_EQ(view, nullptr);
    EXPECT_THAT(m_localization.Requests(), IsEmpty());
}

TEST_F(CategoryViewFactoryTest, FindsNoOtherCategory)
{
    Construct({5, 21});
    const auto view = View();
    // The outputs are filled beforehand, so the checks at the end can tell an untouched output
    // from one that was cleared or half written.
    const NamedCategory kept{77, oxa::string16_t(u"kept")};
    NamedCategory entry = kept;
    CategoryPath path{{NodeTexts{oxa::string16_t(u"a"), oxa::string16_t(u"b")}}, kept};

    // 7 has a text in the scope but is not in the constructed list, so having a name is not enough
    // to be found.
    EXPECT_EQ(view->GetCategory(7, entry), oxa::result::NotFound);
    EXPECT_EQ(view->FindCategory(7, entry), oxa::result::NotFound);
    EXPECT_EQ(view->FindCategoryPath(7, path), oxa::result::NotFound);

    EXPECT_EQ(entry.id, kept.id);
    EXPECT_EQ(entry.name.view(), kept.name.view());
    EXPECT_EQ(path.path.size(), 1U);
    EXPECT_EQ(path.entry.name.view(), kept.name.view());
}

// The factory fills the top level alone.
TEST_F(CategoryViewFactoryTest, MakesViewsWithoutSubtrees)
{
    Construct({5, 21});
    const auto view = View();
    oxa::types::vector_t<oxa::string16_t> keys;
    NodeTexts texts;
    oxa::objptr_t<ICategoryView> subtree;
    CategoryPath path;

    EXPECT_EQ(view->GetSubtreeNames(keys), oxa::result::Ok);
    EXPECT_TRUE(keys.empty());
    // _21 is the name of a category's text, which does not make it the key of a subtree.
    EXPECT_EQ(view->GetSubtreeTexts(oxa::string16_t(u"_21"), texts), oxa::result::NotFound);
    EXPECT_EQ(view->GetSubtree(oxa::string16_t(u"_21"), subtree.Receive()), oxa::result::NotFound);
    EXPECT_FALSE(subtree);
    ASSERT_EQ(view->FindCategoryPath(21, path), oxa::result::Ok);
    // An empty path means the category was found at the top level; a category that is absent gives
    // NotFound instead.
    EXPECT_TRUE(path.path.empty());
    EXPECT_EQ(path.entry.id, 21U);
    EXPECT_EQ(std::u16string(path.entry.name.view()), u"Adult content");
}

TEST_F(CategoryViewFactoryTest, AnswersOnlyItsOwnInterfaces)
{
    const auto view = View();
    oxa::objptr_t<IConstruct> construct;
    ASSERT_EQ(m_factory->QueryInterface(IConstruct::Iid, construct.ReceiveObject()), oxa::result::Ok);
    // One row of the table: an object, the interface ids it must answer with its own address, and
    // one id it must refuse.
    struct Offered
    {
        oxa::IObject* object;
        std::vector<oxa::iid_t> iids;
        oxa::iid_t other;
    };
    for (const auto& [object, iids, other] :
         {Offered{m_factory.Get(), {0, ICategoryViewFactory::Iid}, ICategoryView::Iid},
          Offered{construct.Get(), {IConstruct::Iid}, ICategoryView::Iid},
          Offered{view.Get(), {0, ICategoryView::Iid}, ICategoryViewFactory::Iid}}) {
        for (const oxa::iid_t iid : iids) {
            oxa::objptr_t<oxa::IObject> found;
            EXPECT_EQ(object->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok) << std::hex << iid;
            EXPECT_EQ(found.Get(), object) << std::hex << iid;
        }
        // Starts as a non-null address so that the null afterwards shows QueryInterface cleared
        // the output when it refused.
        void* found = &m_host;
        EXPECT_EQ(object->QueryInterface(other, &found), oxa::result::NoInterface) << std::hex << other;
        EXPECT_EQ(found, nullptr);
    }
}

// A view is made of one list, never of a mixture of two, while Construct comes from another
// thread; meant for ThreadSanitizer as well.
TEST_F(CategoryViewFactoryTest, AViewHoldsTheListOfOneConstruct)
{
    constexpr int Rounds = 300;
    // Gives the factory a list before the writer starts. Otherwise the first view could be empty,
    // which the check in the loop does not accept.
    Construct({5, 21});
    const auto manager = host::CreateLocalizationManager(CategoryTexts());
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int round = 0; !done; ++round) {
            // The two lists differ in length and share no id, so a mixture such as 5, 7, LastId
            // equals neither of them.
            Construct(round % 2 == 0 ? std::vector<std::uint32_t>{0, 7, LastId} : std::vector<std::uint32_t>{5, 21});
        }
    });
    for (int round = 0; round < Rounds; ++round) {
        oxa::objptr_t<ICategoryView> view;
        ASSERT_EQ(m_factory->CreateCategoryView(manager.Get(), {English, {}, {}}, view.Receive()), oxa::result::Ok);
        const auto ids = Categories(*view);
        EXPECT_TRUE(ids == std::vector<std::uint32_t>({5, 21}) || ids == std::vector<std::uint32_t>({0, 7, LastId}))
            << ::testing::PrintToString(ids);
    }
    // The writer loops until it sees this flag, so it must be set before join, which would
    // otherwise wait forever. The join in turn must come before the locals that the thread uses by
    // reference are gone.
    done = true;
    writer.join();
}

} // namespace
} // namespace wz::tests
