#include "facade_desktop/common/response_provider/frame/category_name.h"

#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"

namespace wz::response_provider {

oxa::string8_t CategoryName(wz::categorization::wcc_view::ICategoryView* view, std::uint32_t id)
{
    oxa::Check(view != nullptr);
    wz::categorization::wcc_view::NamedCategory category;
    oxa::CheckResult(view->FindCategory(id, category));
    // The cast, not ToUtf8: a conversion that runs out of memory must not look like the view's
    // failure. UTF-16 always has a UTF-8 form, so nothing else can make it throw.
    return wz::helpers::text::CastToUtf8(category.name);
}

} // namespace wz::response_provider
