// Category views over a tree built by hand, with sub-trees and texts of their own, which no view
// of the factory has: what each operation reads of the current node, how the searches go down
// from it, and what the paths and sub-tree views keep of the tree.
#include "facade_desktop/categorization/wcc_view/category_tree.h"
#include "facade_desktop/categorization/wcc_view/category_view.h"
#include "host/core_services.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/categorization/wcc_view/category_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests {
namespace {

using categorization::wcc_view::CategoryPath;
using categorization::wcc_view::CategoryView;
using categorization::wcc_view::ICategoryView;
using categorization::wcc_view::NamedCategory;
using categorization::wcc_view::NodeTexts;
using categorization::wcc_view::internal::CategoryTree;
using categorization::wcc_view::internal::CategoryTreeBuilder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr auto FailedPrecondition = static_cast<oxa::result_t>(0x80000072U);

// Keys in 16-bit code units: U+1F600 (a surrogate pair from 0xD83D) comes before U+FF01.
constexpr char16_t FullWidthKey[] = u"\uFF01";
constexpr char16_t EmojiKey[] = u"\U0001F600";

NamedCategory Named(std::uint32_t id, const char16_t* name)
{
    return {id, oxa::string16_t(name)};
}

NodeTexts Texts(const char16_t* first, const char16_t* second)
{
    return {oxa::string16_t(first), oxa::string16_t(second)};
}

// root: 1 "one", 6 "six (root)"
//   "b" {B1, B2}: 2 "two in b"
//     "c" {C1, C2}: 3 "three", 6 "six (c)"
//   "a" {A1, A2}: 2 "two in a", 4 "four", 4 "four again"
//   U+FF01 and U+1F600: empty
CategoryTree SampleTree()
{
    CategoryTreeBuilder builder;
    auto& root = builder.Root();
    CategoryTreeBuilder::AddCategory(root, Named(1, u"one"));
    CategoryTreeBuilder::AddCategory(root, Named(6, u"six (root)"));
    auto& b = CategoryTreeBuilder::AddSubtree(root, u"b", Texts(u"B1", u"B2"));
    CategoryTreeBuilder::AddCategory(b, Named(2, u"two in b"));
    auto& c = CategoryTreeBuilder::AddSubtree(b, u"c", Texts(u"C1", u"C2"));
    CategoryTreeBuilder::AddCategory(c, Named(3, u"three"));
    CategoryTreeBuilder::AddCategory(c, Named(6, u"six (c)"));
    auto& a = CategoryTreeBuilder::AddSubtree(root, u"a", Texts(u"A1", u"A2"));
    CategoryTreeBuilder::AddCategory(a, Named(2, u"two in a"));
    CategoryTreeBuilder::AddCategory(a, Named(4, u"four"));
    CategoryTreeBuilder::AddCategory(a, Named(4, u"four again"));
    CategoryTreeBuilder::AddSubtree(root, FullWidthKey, {});
    CategoryTreeBuilder::AddSubtree(root, EmojiKey, {});
    return std::move(builder).Build();
}

std::u16string Text(const oxa::string16_t& text)
{
    return std::u16string(text.view());
}

std::vector<std::uint32_t> Categories(ICategoryView& view)
{
    oxa::types::vector_t<std::uint32_t> ids;
    EXPECT_EQ(view.GetCategories(ids), oxa::result::Ok);
    return {ids.begin(), ids.end()};
}

std::vector<std::u16string> SubtreeNames(ICategoryView& view)
{
    oxa::types::vector_t<oxa::string16_t> keys;
    EXPECT_EQ(view.GetSubtreeNames(keys), oxa::result::Ok);
    std::vector<std::u16string> names;
    for (const auto& key : keys) {
        names.push_back(Text(key));
    }
    return names;
}

// What a lookup answers: the name, or "not found".
template <class Lookup>
std::u16string NameBy(Lookup lookup, std::uint32_t id)
{
    NamedCategory entry;
    const oxa::result_t code = lookup(id, entry);
    if (code == oxa::result::NotFound) {
        return u"not found";
    }
    EXPECT_EQ(code, oxa::result::Ok);
    EXPECT_EQ(entry.id, id);
    return Text(entry.name);
}

std::u16string Own(ICategoryView& view, std::uint32_t id)
{
    return NameBy([&](std::uint32_t wanted, NamedCategory& entry) { return view.GetCategory(wanted, entry); }, id);
}

std::u16string Found(ICategoryView& view, std::uint32_t id)
{
    return NameBy([&](std::uint32_t wanted, NamedCategory& entry) { return view.FindCategory(wanted, entry); }, id);
}

// The path as "first/second" of each node, then ": " and the entry's name.
std::u16string PathOf(ICategoryView& view, std::uint32_t id)
{
    CategoryPath path;
    const oxa::result_t code = view.FindCategoryPath(id, path);
    if (code == oxa::result::NotFound) {
        return u"not found";
    }
    EXPECT_EQ(code, oxa::result::Ok);
    std::u16string text;
    for (const NodeTexts& node : path.path) {
        text += Text(node.first) + u"/" + Text(node.second) + u" ";
    }
    return text + u": " + Text(path.entry.name);
}

class CategoryTreeView : public ::testing::Test
{
protected:
    ~CategoryTreeView() override
    {
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
    }

    oxa::objptr_t<ICategoryView> ViewOf(const CategoryTree& tree)
    {
        return oxa::CreateObject<ICategoryView, CategoryView>(&m_host.locator, &m_host.locator, tree);
    }
    static oxa::objptr_t<ICategoryView> Subtree(ICategoryView& view, const char16_t* key)
    {
        oxa::objptr_t<ICategoryView> subtree;
        EXPECT_EQ(view.GetSubtree(oxa::string16_t(key), subtree.Receive()), oxa::result::Ok);
        return subtree;
    }

    host::CoreServices m_host;
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
};

TEST_F(CategoryTreeView, ReadsTheCurrentNodeAlone)
{
    const auto view = ViewOf(SampleTree());

    EXPECT_THAT(Categories(*view), ElementsAre(1U, 6U));
    EXPECT_THAT(SubtreeNames(*view), ElementsAre(u"a", u"b", EmojiKey, FullWidthKey));
    EXPECT_EQ(Own(*view, 6), u"six (root)");
    EXPECT_EQ(Own(*view, 2), u"not found");
}

TEST_F(CategoryTreeView, AppendsToWhatTheCallerHas)
{
    const auto view = ViewOf(SampleTree());
    oxa::types::vector_t<std::uint32_t> ids{42};
    oxa::types::vector_t<oxa::string16_t> keys{oxa::string16_t(u"z")};

    EXPECT_EQ(view->GetCategories(ids), oxa::result::Ok);
    EXPECT_EQ(view->GetSubtreeNames(keys), oxa::result::Ok);

    EXPECT_THAT(std::vector<std::uint32_t>(ids.begin(), ids.end()), ElementsAre(42U, 1U, 6U));
    ASSERT_EQ(keys.size(), 5U);
    EXPECT_EQ(Text(keys[0]), u"z");
    EXPECT_EQ(Text(keys[1]), u"a");
}

TEST_F(CategoryTreeView, GivesTheTextsOfADirectSubtreeOnly)
{
    const auto view = ViewOf(SampleTree());
    NodeTexts texts;
    const NodeTexts kept = Texts(u"kept", u"kept too");

    ASSERT_EQ(view->GetSubtreeTexts(oxa::string16_t(u"b"), texts), oxa::result::Ok);
    EXPECT_EQ(Text(texts.first), u"B1");
    EXPECT_EQ(Text(texts.second), u"B2");
    texts = kept;
    EXPECT_EQ(view->GetSubtreeTexts(oxa::string16_t(u"c"), texts), oxa::result::NotFound);
    EXPECT_EQ(view->GetSubtreeTexts(oxa::string16_t(u"B"), texts), oxa::result::NotFound);
    EXPECT_EQ(Text(texts.first), u"kept");
    EXPECT_EQ(Text(texts.second), u"kept too");
}

// Depth first: the node's own entries, then its sub-trees in key order ("a" before "b", though
// "b" came first), each to its bottom.
TEST_F(CategoryTreeView, FindsTheFirstEntryDepthFirst)
{
    const auto view = ViewOf(SampleTree());

    EXPECT_EQ(Found(*view, 6), u"six (root)");
    EXPECT_EQ(Found(*view, 2), u"two in a");
    EXPECT_EQ(Found(*view, 3), u"three");
    EXPECT_EQ(Found(*view, 4), u"four");
    EXPECT_EQ(Found(*view, 8), u"not found");
}

// The texts of the nodes from the top level down to the one that holds the entry; the root has
// none that count.
TEST_F(CategoryTreeView, FindsThePathOfAnEntry)
{
    const auto view = ViewOf(SampleTree());

    EXPECT_EQ(PathOf(*view, 1), u": one");
    EXPECT_EQ(PathOf(*view, 4), u"A1/A2 : four");
    EXPECT_EQ(PathOf(*view, 3), u"B1/B2 C1/C2 : three");
    EXPECT_EQ(PathOf(*view, 8), u"not found");
}

// A sub-tree's view searches from its node down, and its paths still start at the top level.
TEST_F(CategoryTreeView, ASubtreeViewSearchesBelowItsNode)
{
    const auto b = Subtree(*ViewOf(SampleTree()), u"b");
    ASSERT_TRUE(b);
    const auto c = Subtree(*b, u"c");
    ASSERT_TRUE(c);

    EXPECT_THAT(Categories(*b), ElementsAre(2U));
    EXPECT_THAT(SubtreeNames(*b), ElementsAre(u"c"));
    EXPECT_EQ(Found(*b, 2), u"two in b");
    EXPECT_EQ(Found(*b, 6), u"six (c)");
    EXPECT_EQ(Found(*b, 4), u"not found");
    EXPECT_EQ(Found(*b, 1), u"not found");
    EXPECT_EQ(PathOf(*b, 3), u"B1/B2 C1/C2 : three");
    EXPECT_EQ(PathOf(*c, 6), u"B1/B2 C1/C2 : six (c)");
    EXPECT_THAT(SubtreeNames(*c), IsEmpty());
}

TEST_F(CategoryTreeView, RefusesAnEmptyKeyAndAMissingOrFilledOutput)
{
    const auto view = ViewOf(SampleTree());
    const auto held = Subtree(*view, u"a");
    NodeTexts texts;
    ICategoryView* subtree = nullptr;

    EXPECT_EQ(view->GetSubtreeTexts(oxa::string16_t(), texts), FailedPrecondition);
    EXPECT_EQ(view->GetSubtree(oxa::string16_t(), &subtree), FailedPrecondition);
    EXPECT_EQ(view->GetSubtree(oxa::string16_t(u"a"), nullptr), FailedPrecondition);
    subtree = held.Get();
    EXPECT_EQ(view->GetSubtree(oxa::string16_t(u"a"), &subtree), FailedPrecondition);
    EXPECT_EQ(subtree, held.Get());
    subtree = nullptr;
    EXPECT_EQ(view->GetSubtree(oxa::string16_t(u"z"), &subtree), oxa::result::NotFound);
    EXPECT_EQ(subtree, nullptr);
}

} // namespace
} // namespace wz::tests
