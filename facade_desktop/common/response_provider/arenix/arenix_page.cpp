#include "facade_desktop/common/response_provider/arenix/arenix_page.h"

#include "facade_desktop/common/response_provider/frame/page_text.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

namespace wz::arenix {
namespace {

using wz::response_provider::PageText;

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
        for (const char* key : {"Action", "DetailsTitle", "UrlSectionTitle"}) {
            LocalizeKey(filled, key);
        }
        filled.ReplaceWithValue("%URLTOREPORT%", wz::response_provider::EscapeHtml(request->url.view()).view());
        filled.ReplaceWithValue("%URLTOREPORTDIGEST%",
                                wz::response_provider::MakeUrlDigest(request->url.view()).view());
        for (const char* key : {"BlockedByWebAV", "Reason"}) {
            LocalizeKey(filled, key);
        }
        filled.ReplaceWithValue("%FALSEPOSITIVEWARNURL%",
                                wz::response_provider::EscapeLink(request->falsePositiveLink.view()).view());
        LocalizeKey(filled, "FalsePositiveWarn");
        // The only source of this verdict; without its text the page would not say why.
        filled.Replace("%DETECTSOURCE%", Texts().Get("SourceCloud").view());
        LocalizeKey(filled, "MessageGeneratedTimestamp");
        wz::response_provider::RemoveFalsePositiveLink(filled);

        *page = filled.Text();
    });
}

} // namespace wz::arenix
