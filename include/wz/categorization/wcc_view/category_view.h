// Localized names of web categories, for pages that name the categories of a blocked site. The
// host creates the factory (class 0xDA8D8030), gives it the category IDs once and publishes it;
// each view is a tree of named categories built for one culture, immutable, readable from any
// thread.
#pragma once

#include "app_ctrl/process_culture.h"
#include "localization_manager/localization_manager.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::categorization::wcc_view {

inline constexpr oxa::clsid_t CategoryViewFactoryClassId = 0xDA8D8030;

struct NamedCategory
{
    std::uint32_t id = 0;
    oxa::string16_t name;
};

struct NodeTexts
{
    oxa::string16_t first;
    oxa::string16_t second;
};

struct CategoryPath
{
    // From the top level down to the node that holds the entry.
    oxa::types::vector_t<NodeTexts> path;
    NamedCategory entry;
};

// Lookups that find nothing answer 0x8000004C and leave their output alone.
struct ICategoryView : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x4ADAA0BB;

    // Slot 3: appends the IDs of the current node's entries.
    virtual oxa::result_t GetCategories(oxa::types::vector_t<std::uint32_t>& ids) noexcept = 0;
    // Slot 4: appends the keys of the current node's sub-trees, in key order.
    virtual oxa::result_t GetSubtreeNames(oxa::types::vector_t<oxa::string16_t>& keys) noexcept = 0;
    // Slot 5: the first entry of the current node with `id`.
    virtual oxa::result_t GetCategory(const std::uint32_t& id, NamedCategory& entry) noexcept = 0;
    virtual oxa::result_t GetSubtreeTexts(const oxa::string16_t& key, NodeTexts& texts) noexcept = 0;
    virtual oxa::result_t GetSubtree(const oxa::string16_t& key, ICategoryView** view) noexcept = 0;
    // Slot 8: the entry with `id` at or below the current node, depth first.
    virtual oxa::result_t FindCategory(const std::uint32_t& id, NamedCategory& entry) noexcept = 0;
    virtual oxa::result_t FindCategoryPath(const std::uint32_t& id, CategoryPath& path) noexcept = 0;
};

struct ICategoryViewFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x3809F270;

    // Slot 3: a view whose names come from `manager` for `culture`. `*view` must be null.
    virtual oxa::result_t CreateCategoryView(localization_manager::ILocalizationManager* manager,
                                             const wz::helpers::ProcessCulture& culture,
                                             ICategoryView** view) noexcept = 0;
};

struct IConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x171C974E;

    // Slot 3: the categories of every later view, in this order.
    virtual oxa::result_t Construct(const oxa::types::vector_t<std::uint32_t>& categoryIds) noexcept = 0;
};

} // namespace wz::categorization::wcc_view
