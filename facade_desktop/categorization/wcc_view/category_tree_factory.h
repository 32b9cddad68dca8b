// The tree of a view made by the factory: one top-level entry per category ID, in the given
// order and repeats kept, named by the localizer's text of "_" and the ID in decimal ("_21").
#pragma once

#include "facade_desktop/categorization/wcc_view/category_tree.h"
#include "localization_manager/localization_manager.h"
#include "oxa/string.h"

#include <cstdint>
#include <span>

namespace wz::categorization::wcc_view::internal {

// The key of a category's name in the host's localization scope.
oxa::string16_t CategoryNameKey(std::uint32_t id);

// A text the localizer does not have fails the whole tree: CheckResultFailedException with the
// localizer's code.
CategoryTree BuildCategoryTree(localization_manager::ILocalizer& localizer, std::span<const std::uint32_t> ids);

} // namespace wz::categorization::wcc_view::internal
