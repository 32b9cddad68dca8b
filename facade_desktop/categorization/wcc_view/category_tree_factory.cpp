/*
 * Turns a list of category IDs into a one-level tree. Each ID becomes a text key, the localizer is
 * asked for the text under that key, and ID and text are appended to the root. No sub-trees are
 * made here.
 */
#include "facade_desktop/categorization/wcc_view/category_tree_factory.h"

#include "internal/helpers/localization/localized_texts.h"

#include <array>
#include <charconv>
#include <limits>

namespace wz::categorization::wcc_view::internal {
namespace {

constexpr char16_t KeyPrefix = u'_';
// The digits of the largest ID.
constexpr std::size_t MaxIdDigits = std::numeric_limits<std::uint32_t>::digits10 + 1;

} // namespace

oxa::string16_t CategoryNameKey(std::uint32_t id)
{
    // The longest ID, 4294967295, fills the ten characters exactly, so to_chars cannot run out of
    // room and its error code needs no test. It writes no terminator; `written` is the end.
    std::array<char, MaxIdDigits> digits{};
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), id).ptr;
    oxa::string16_t key;
    key.reserve(static_cast<oxa::string16_t::size_type>(1 + (written - digits.data())));
    key.push_back(KeyPrefix);
    for (const char* digit = digits.data(); digit != written; ++digit) {
        key.push_back(static_cast<char16_t>(*digit));
    }
    return key;
}

CategoryTree BuildCategoryTree(localization_manager::ILocalizer& localizer, std::span<const std::uint32_t> ids)
{
    CategoryTreeBuilder builder;
    for (const std::uint32_t id : ids) {
        CategoryTreeBuilder::AddCategory(builder.Root(), {id, helpers::LocalizedText(localizer, CategoryNameKey(id))});
    }
    return std::move(builder).Build();
}

} // namespace wz::categorization::wcc_view::internal
