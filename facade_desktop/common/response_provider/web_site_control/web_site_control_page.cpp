/*
 * Fills the web site control template for one blocked request. Prepare does the work common to all
 * requests when the provider is made; GetResponse then replaces the remaining placeholders in a
 * text of its own. The verdict decides three things there: the reason shown, the colours, and the
 * source written into the marker at the end. A verdict that fits none of the known cases throws,
 * and the caller gets a failure code instead of a page.
 */
#include "facade_desktop/common/response_provider/web_site_control/web_site_control_page.h"

#include "facade_desktop/common/http/http_response_generator.h"
#include "facade_desktop/common/response_provider/frame/category_name.h"
#include "facade_desktop/common/response_provider/frame/page_text.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace wz::web_site_control::http {
namespace {

using wz::response_provider::PageText;

// The views point at string literals, which live as long as the program, so a Colours can be
// copied freely.
struct Colours
{
    std::string_view title;
    std::string_view panel;
};

// A verdict the user's own list or the local database made is sure; the others may be wrong.
constexpr Colours SureColours{"#BF0A0A", "#E33630"};
constexpr Colours UnsureColours{"#DC9C00", "#FFC02D"};

constexpr std::string_view CategoriesSeparator = ", ";

// Returns the key of a localized text, not the text; GetResponse looks it up in Texts().
const char* CategoryReasonKey(CategoryReason reason)
{
    switch (reason) {
    case CategoryReason::NoReason:
        return "WSCCategoryReasonNoReason";
    case CategoryReason::Database:
        return "WSCCategoryReasonDatabase";
    case CategoryReason::Heuristic:
        return "WSCCategoryReasonHeuristic";
    case CategoryReason::Cloud:
        return "WSCCategoryReasonCloud";
    }
    // Reached only by a value outside the enumerators. The page fails rather than showing a
    // category without its source.
    throw oxa::CheckFailedException();
}

// Must not be called for Categories: that reason has no text of its own, because GetResponse lists
// the categories instead, and here it ends in the throw.
const char* VerdictReasonKey(VerdictReason reason)
{
    switch (reason) {
    case VerdictReason::NoReason:
        return "WSCVerdictReasonNoReason";
    case VerdictReason::WhiteList:
        return "WSCVerdictReasonWhiteList";
    case VerdictReason::ExclusiveWhiteList:
        return "WSCVerdictReasonExclusiveWhiteList";
    case VerdictReason::BlackList:
        return "WSCVerdictReasonBlackList";
    case VerdictReason::Categories:
        break;
    }
    throw oxa::CheckFailedException();
}

// False for an empty category list.
bool HasCategoryOf(const ServiceVerdict& verdict, CategoryReason reason)
{
    return std::any_of(verdict.categories.begin(), verdict.categories.end(),
                       [reason](const Category& category) { return category.reason == reason; });
}

// Reduces the verdict to the single source the marker can carry. The order of the tests is the
// precedence: with one Cloud and one Heuristic category the answer is Heuristic, and a Database
// category outranks both. A Categories verdict whose list is empty or holds only NoReason entries
// throws.
wz::http::ResponseTemplateSource MarkerSource(const ServiceVerdict& verdict)
{
    using wz::http::ResponseTemplateSource;
    if (verdict.verdictReason != VerdictReason::Categories) {
        return ResponseTemplateSource::UserList;
    }
    if (HasCategoryOf(verdict, CategoryReason::Database)) {
        return ResponseTemplateSource::Database;
    }
    if (HasCategoryOf(verdict, CategoryReason::Heuristic)) {
        return ResponseTemplateSource::Heuristic;
    }
    if (HasCategoryOf(verdict, CategoryReason::Cloud)) {
        return ResponseTemplateSource::Cloud;
    }
    // A Categories verdict names where its categories came from.
    throw oxa::CheckFailedException();
}

// The category's name; a category the view lacks is traced before it fails the page.
oxa::string8_t TracedCategoryName(wz::categorization::wcc_view::ICategoryView* view, std::uint32_t id,
                                  oxa::ITracer* tracer)
{
    try {
        return wz::response_provider::CategoryName(view, id);
    } catch (const oxa::CheckResultFailedException&) {
        oxa::tracer::Trace(tracer, oxa::trace_level::Error, "GetCategoryRecursive has failed, id - ", id);
        // Rethrows the same exception, so its code still reaches the boundary in GetResponse.
        throw;
    }
}

} // namespace

ResponseProvider::ResponseProvider(oxa::IServiceLocator* locator) : PageProviderBase(locator)
{}

void ResponseProvider::Prepare()
{
    TryApplyProductNames();
    ApplyParentalControlTexts();
}

// Writes `page` as its last step, so a failure anywhere before leaves the caller's string
// unchanged.
oxa::result_t ResponseProvider::GetResponse(const WebSiteControlResponseRequest* request, oxa::string8_t* page) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(request != nullptr && page != nullptr);
        const ServiceVerdict& verdict = request->verdict.serviceVerdict;
        const auto& texts = Texts();

        // The replacements go into `filled`; the provider's template stays as it is for the next
        // request.
        PageText filled(Template().view());
        // Escaped because the address may contain characters such as & or <, which would otherwise
        // be read as markup.
        filled.ReplaceWithValue("%URLTOREPORT%", wz::response_provider::EscapeHtml(request->url.view()).view());
        filled.ReplaceWithValue("%URLTOREPORTDIGEST%",
                                wz::response_provider::MakeUrlDigest(request->url.view()).view());
        filled.ReplaceWithValue("%FALSEPOSITIVEWARNURL%",
                                wz::response_provider::EscapeLink(request->falsePositiveUrl.view()).view());
        LocalizeKey(filled, "FalsePositiveWarn");

        oxa::string8_t reason;
        if (verdict.verdictReason == VerdictReason::Categories) {
            for (const Category& category : verdict.categories) {
                // Puts the separator before each category but the first. Two categories A and B
                // with source texts x and y give "A (x)" after the first round and "A (x), B (y)"
                // after the second.
                if (!reason.empty()) {
                    reason.append(CategoriesSeparator);
                }
                reason += TracedCategoryName(CategoryView(), category.id, Tracer());
                reason += " (";
                reason += texts.Get(CategoryReasonKey(category.reason));
                reason += ")";
            }
        } else {
            reason = texts.Get(VerdictReasonKey(verdict.verdictReason));
        }
        filled.Replace("%REASON_INFO%", reason.view());
        LocalizeKey(filled, "MessageGeneratedTimestamp");

        // One Database category is enough: a verdict with a Database and a Cloud category gets
        // SureColours, one with Cloud alone gets UnsureColours.
        const bool sure =
            verdict.verdictReason == VerdictReason::BlackList || HasCategoryOf(verdict, CategoryReason::Database);
        const Colours colours = sure ? SureColours : UnsureColours;
        filled.ReplaceWithValue("%TITLE_BACKGROUND%", colours.title);
        filled.ReplaceWithValue("%PANEL_BACKGROUND%", colours.panel);

        wz::http::ResponseTemplateMarker marker;
        marker.valid = true;
        marker.feature = wz::http::ResponseTemplateFeature::ParentalControl;
        // May still throw here, after the text has been filled; an empty list in a Categories
        // verdict is caught at this point, not in the loop above.
        marker.source = MarkerSource(verdict);
        // Appended after the last replacement, so the marker's text is not searched for
        // placeholders.
        filled.Append(wz::http::MakeResponseTemplateMarker(marker).view());

        *page = filled.Text();
    });
}

} // namespace wz::web_site_control::http
