/*
 * Answers queries on one node of a shared, unchanging category tree. The calls that list or look
 * up by key stay at that node, while the two searches also go down into its sub-trees. GetSubtree
 * makes a further view that starts lower in the same tree. Each call does its work inside
 * AtBoundary, which turns an exception into the call's result, as these methods are noexcept.
 */
#include "facade_desktop/categorization/wcc_view/category_view.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"

#include <utility>

namespace wz::categorization::wcc_view {

CategoryView::CategoryView(oxa::IServiceLocator* locator, const internal::CategoryTree& root)
    : CategoryView(locator, root, root)
{}

CategoryView::CategoryView(oxa::IServiceLocator* locator, internal::CategoryTree root, internal::CategoryTree current)
    : ObjectRootEx(locator), m_root(std::move(root)), m_current(std::move(current))
{
    // Tests the members because the parameters have been moved from by now and are null
    // themselves.
    oxa::Check(m_root != nullptr && m_current != nullptr);
}

oxa::result_t CategoryView::GetCategories(oxa::types::vector_t<std::uint32_t>& ids) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const auto& entries = m_current->Entries();
        // The IDs are appended to what the caller's vector already holds: with 2 there and 3
        // entries here, room is made for 5.
        ids.reserve(ids.size() + entries.size());
        for (const NamedCategory& entry : entries) {
            ids.push_back(entry.id);
        }
    });
}

oxa::result_t CategoryView::GetSubtreeNames(oxa::types::vector_t<oxa::string16_t>& keys) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        for (const auto& [key, subtree] : m_current->Children()) {
            keys.push_back(oxa::string16_t(std::u16string_view(key)));
        }
    });
}

oxa::result_t CategoryView::GetCategory(const std::uint32_t& id, NamedCategory& entry) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Only the node's own entries count here; an ID that sits in a sub-tree gives NotFound,
        // though FindCategory would find it. `entry` is written only on success.
        const NamedCategory* found = m_current->FindOwn(id);
        if (found == nullptr) {
            return oxa::result::NotFound;
        }
        entry = *found;
        return oxa::result::Ok;
    });
}

oxa::result_t CategoryView::GetSubtreeTexts(const oxa::string16_t& key, NodeTexts& texts) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(!key.empty());
        const auto subtree = m_current->Subtree(key.view());
        if (subtree == nullptr) {
            return oxa::result::NotFound;
        }
        texts = subtree->Texts();
        return oxa::result::Ok;
    });
}

oxa::result_t CategoryView::GetSubtree(const oxa::string16_t& key, ICategoryView** view) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(!key.empty());
        // A filled `view` is refused because the assignment below would overwrite its pointer
        // without releasing it.
        oxa::Check(view != nullptr && *view == nullptr);
        // The new view gets m_root as well as the sub-tree: nodes do not own their parents, so
        // without the root the walk up in FindCategoryPath could reach freed nodes.
        auto subtree = m_current->Subtree(key.view());
        if (subtree == nullptr) {
            return oxa::result::NotFound;
        }
        *view =
            oxa::CreateObject<ICategoryView, CategoryView>(Locator(), Locator(), m_root, std::move(subtree)).Detach();
        return oxa::result::Ok;
    });
}

oxa::result_t CategoryView::FindCategory(const std::uint32_t& id, NamedCategory& entry) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const internal::FoundCategory found = m_current->Find(id);
        if (found.entry == nullptr) {
            return oxa::result::NotFound;
        }
        entry = *found.entry;
        return oxa::result::Ok;
    });
}

oxa::result_t CategoryView::FindCategoryPath(const std::uint32_t& id, CategoryPath& path) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const internal::FoundCategory found = m_current->Find(id);
        if (found.entry == nullptr) {
            return oxa::result::NotFound;
        }
        // The path starts at the top level of the tree, not at this view's node: a view of "a"
        // that finds the ID in its sub-tree "b" gives the texts of "a" and "b". It is made in full
        // first, so an exception leaves `path` as it was.
        CategoryPath made{found.node->PathTexts(), *found.entry};
        path = std::move(made);
        return oxa::result::Ok;
    });
}

} // namespace wz::categorization::wcc_view
