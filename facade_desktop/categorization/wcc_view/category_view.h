// A view of a category tree (wz/categorization/wcc_view/category_view.h): it reads the node it
// was made for, and its searches go down from there; paths and sub-tree views keep the whole
// tree. Immutable; any thread.
#pragma once

#include "facade_desktop/categorization/wcc_view/category_tree.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "wz/categorization/wcc_view/category_view.h"

#include <cstdint>

namespace wz::categorization::wcc_view {

class CategoryView : public ICategoryView,
                     public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                     oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ICategoryView>;

    // A view of the whole tree `root`, which is not null.
    CategoryView(oxa::IServiceLocator* locator, const internal::CategoryTree& root);
    // A view of `current`, a node of `root`.
    CategoryView(oxa::IServiceLocator* locator, internal::CategoryTree root, internal::CategoryTree current);

    oxa::result_t GetCategories(oxa::types::vector_t<std::uint32_t>& ids) noexcept override;
    oxa::result_t GetSubtreeNames(oxa::types::vector_t<oxa::string16_t>& keys) noexcept override;
    oxa::result_t GetCategory(const std::uint32_t& id, NamedCategory& entry) noexcept override;
    // An empty key is a failed precondition.
    oxa::result_t GetSubtreeTexts(const oxa::string16_t& key, NodeTexts& texts) noexcept override;
    // An empty key is a failed precondition, as is a null or filled `view`.
    oxa::result_t GetSubtree(const oxa::string16_t& key, ICategoryView** view) noexcept override;
    oxa::result_t FindCategory(const std::uint32_t& id, NamedCategory& entry) noexcept override;
    oxa::result_t FindCategoryPath(const std::uint32_t& id, CategoryPath& path) noexcept override;

private:
    const internal::CategoryTree m_root;
    const internal::CategoryTree m_current;
};

} // namespace wz::categorization::wcc_view
