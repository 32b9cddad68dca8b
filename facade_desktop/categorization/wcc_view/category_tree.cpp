/*
 * Keeps named categories in a tree that CategoryTreeBuilder fills from the root down and then
 * hands over whole. A node owns its subtrees through shared pointers but points back to its parent
 * without owning it, so PathTexts on a subtree needs the nodes above it to be still alive.
 */
#include "facade_desktop/categorization/wcc_view/category_tree.h"

#include "internal/oxa/exception.h"

#include <algorithm>
#include <utility>

namespace wz::categorization::wcc_view::internal {

const NamedCategory* CategoryTreeNode::FindOwn(std::uint32_t id) const noexcept
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [id](const NamedCategory& entry) { return entry.id == id; });
    return found == m_entries.end() ? nullptr : &*found;
}

// Searches depth first, the node's own entries before its subtrees, so of an id that occurs twice
// the first in that order wins. The result points into the tree and doesn't keep it alive.
FoundCategory CategoryTreeNode::Find(std::uint32_t id) const noexcept
{
    if (const NamedCategory* own = FindOwn(id); own != nullptr) {
        return {this, own};
    }
    for (const auto& [key, subtree] : m_subtrees) {
        if (const FoundCategory found = subtree->Find(id); found.entry != nullptr) {
            return found;
        }
    }
    return {};
}

std::shared_ptr<const CategoryTreeNode> CategoryTreeNode::Subtree(std::u16string_view key) const noexcept
{
    const auto found = m_subtrees.find(key);
    return found == m_subtrees.end() ? nullptr : found->second;
}

oxa::types::vector_t<NodeTexts> CategoryTreeNode::PathTexts() const
{
    oxa::types::vector_t<NodeTexts> path;
    // The walk stops at the node without a parent, so the root's texts are left out and the root's
    // own path is empty. It runs from the node upwards, hence the reversal below.
    for (const CategoryTreeNode* node = this; node->m_parent != nullptr; node = node->m_parent) {
        path.push_back(node->m_texts);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

CategoryTreeBuilder::CategoryTreeBuilder() : m_root(std::make_shared<CategoryTreeNode>())
{}

void CategoryTreeBuilder::AddCategory(CategoryTreeNode& node, NamedCategory entry)
{
    node.m_entries.push_back(std::move(entry));
}

CategoryTreeNode& CategoryTreeBuilder::AddSubtree(CategoryTreeNode& parent, std::u16string_view key, NodeTexts texts)
{
    auto subtree = std::make_shared<CategoryTreeNode>();
    subtree->m_parent = &parent;
    subtree->m_texts = std::move(texts);
    // Taken before the pointer is moved into the map; the node itself stays where it is when the
    // map grows, so callers can go on filling it.
    CategoryTreeNode& added = *subtree;
    // For a key already there, emplace keeps the old subtree and the new node may be gone, so the
    // check must come before `added` is returned.
    const bool inserted = parent.m_subtrees.emplace(std::u16string(key), std::move(subtree)).second;
    oxa::Check(inserted);
    return added;
}

// Callable only on an expiring builder, as the root is moved out and nothing is left to build on.
CategoryTree CategoryTreeBuilder::Build() &&
{
    return std::move(m_root);
}

} // namespace wz::categorization::wcc_view::internal
