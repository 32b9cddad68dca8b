#include "facade_desktop/common/response_provider/frame/reason_page.h"

#include "facade_desktop/common/response_provider/frame/page_text.h"

namespace wz::response_provider {

void ReasonPageProvider::Prepare()
{
    TryApplyProductNames();
    ApplyParentalControlTexts();
}

oxa::string8_t ReasonPageProvider::MakePage(std::string_view url, std::string_view reasonKey) const
{
    PageText page(Template().view());
    page.ReplaceWithValue("%URLTOREPORT%", EscapeHtml(url).view());
    page.ReplaceWithValue("%URLTOREPORTDIGEST%", MakeUrlDigest(url).view());
    page.Replace("%REASON_INFO%", Texts().Get(oxa::string8_t(reasonKey)).view());
    LocalizeKey(page, "MessageGeneratedTimestamp");
    RemoveFalsePositiveLink(page);
    return page.Text();
}

} // namespace wz::response_provider
