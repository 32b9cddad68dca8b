// The tree behind a category view: nodes with two texts, named categories in insertion order, and
// sub-trees by key, ordered by their 16-bit code units. A CategoryTreeBuilder makes the tree; what
// it hands out is never changed again, so any number of views on any threads may read it. Nodes
// are shared: a node keeps its sub-trees alive, and whoever holds a node below the root holds the
// root too, since a node's parent is not owned.
#pragma once

#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/categorization/wcc_view/category_view.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace wz::categorization::wcc_view::internal {

class CategoryTreeNode;

struct FoundCategory
{
    const CategoryTreeNode* node = nullptr;
    const NamedCategory* entry = nullptr;
};

class CategoryTreeNode
{
public:
    using Subtrees = std::map<std::u16string, std::shared_ptr<const CategoryTreeNode>, std::less<>>;

    // Null for the root.
    const CategoryTreeNode* Parent() const noexcept
    {
        return m_parent;
    }
    const NodeTexts& Texts() const noexcept
    {
        return m_texts;
    }
    const oxa::types::vector_t<NamedCategory>& Entries() const noexcept
    {
        return m_entries;
    }
    const Subtrees& Children() const noexcept
    {
        return m_subtrees;
    }

    // The first own entry with `id`, or null.
    const NamedCategory* FindOwn(std::uint32_t id) const noexcept;
    // The first entry with `id` at or below this node, depth first: own entries, then each
    // sub-tree in key order. Both pointers are null when there is none.
    FoundCategory Find(std::uint32_t id) const noexcept;
    // The direct sub-tree under `key`, or null.
    std::shared_ptr<const CategoryTreeNode> Subtree(std::u16string_view key) const noexcept;
    // The texts of the nodes from the top level down to this one; the root's are none of them.
    oxa::types::vector_t<NodeTexts> PathTexts() const;

private:
    friend class CategoryTreeBuilder;

    const CategoryTreeNode* m_parent = nullptr;
    NodeTexts m_texts;
    oxa::types::vector_t<NamedCategory> m_entries;
    Subtrees m_subtrees;
};

using CategoryTree = std::shared_ptr<const CategoryTreeNode>;

// Builds one tree from its root down. One thread.
class CategoryTreeBuilder
{
public:
    // A root with no texts, entries or sub-trees.
    CategoryTreeBuilder();

    CategoryTreeNode& Root() noexcept
    {
        return *m_root;
    }
    // Appends `entry` to `node`, a node of this tree.
    static void AddCategory(CategoryTreeNode& node, NamedCategory entry);
    // A new sub-tree of `parent`, a node of this tree, under `key`; a key that `parent` already has
    // is a failed precondition.
    static CategoryTreeNode& AddSubtree(CategoryTreeNode& parent, std::u16string_view key, NodeTexts texts);

    // The tree; the builder is spent.
    CategoryTree Build() &&;

private:
    std::shared_ptr<CategoryTreeNode> m_root;
};

} // namespace wz::categorization::wcc_view::internal
