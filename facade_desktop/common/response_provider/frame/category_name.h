// The name of a category, for the block pages that name the categories of a verdict. Stateless;
// any thread that may call the view.
#pragma once

#include "oxa/string.h"
#include "wz/categorization/wcc_view/category_view.h"

#include <cstdint>

namespace wz::response_provider {

// The display name of the category `id`, as `view` finds it at or below its node, in UTF-8. A
// category the view lacks throws CheckResultFailedException with the view's code, and nothing else
// does, so that a page may tell that failure from the others; a null view throws
// CheckFailedException and memory running out std::bad_alloc.
oxa::string8_t CategoryName(wz::categorization::wcc_view::ICategoryView* view, std::uint32_t id);

} // namespace wz::response_provider
