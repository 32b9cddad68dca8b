#include "facade_desktop/common/response_provider/harmful/harmful_page.h"

#include "facade_desktop/common/response_provider/frame/category_name.h"
#include "facade_desktop/common/response_provider/frame/page_text.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <string_view>

namespace wz::harmful {
namespace {

using wz::response_provider::PageText;

constexpr std::string_view CategoriesSeparator = ", ";

} // namespace

ResponseProvider::ResponseProvider(oxa::IServiceLocator* locator) : PageProviderBase(locator)
{}

void ResponseProvider::Prepare()
{
    ApplyProductNames();
    ApplyParentalControlTexts();
}

oxa::result_t ResponseProvider::GetResponse(const parental_control::web_site_control::BlockPageParameters* request,
                                            oxa::string8_t* page) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(request != nullptr && page != nullptr);
        oxa::Check(request->verdictReason == web_site_control::VerdictReason::Categories);

        PageText filled(Template().view());
        for (const char* key : {"TqzrHeader", "TqzrDescription", "Reason"}) {
            LocalizeKey(filled, key);
        }

        oxa::string8_t names;
        for (const web_site_control::Category& category : request->categories) {
            if (!names.empty()) {
                names.append(CategoriesSeparator);
            }
            names += wz::response_provider::CategoryName(CategoryView(), category.id);
        }
        filled.Replace("%REASON_INFO%", names.view());

        LocalizeKey(filled, "TqzrLinkLabel");
        filled.ReplaceWithValue("%TQZR_LINK%", wz::response_provider::MakeUrlDigest(request->url.view()).view());
        filled.ReplaceWithValue("%FALSEPOSITIVEWARNURL%",
                                wz::response_provider::EscapeLink(request->falsePositiveLink.view()).view());
        for (const char* key : {"BlockedByWebAV", "SourceCloud", "FalsePositiveWarn", "Leave"}) {
            LocalizeKey(filled, key);
        }
        wz::response_provider::RemoveFalsePositiveLink(filled);

        *page = filled.Text();
    });
}

} // namespace wz::harmful
