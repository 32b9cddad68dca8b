/*
 * Translates the facade's verdicts for stable callers. The URL is widened to UTF-16 and given to
 * the wrapped categorizer; reasons then go through enum tables and categories through a
 * renumbering table. Renumbering can break the order and create duplicates, so the categories are
 * sorted and made unique last. An absent verdict gives two empty lists and success.
 */
#include "facade_desktop/categorization/stable_facade/url_categorizer.h"

#include "internal/helpers/enum_tools/enum_converter.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "oxa/string.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace wz::web_content_categorizer::stable_facade {
namespace {

namespace facade = wz::categorization::web_content_categorizer_facade;

Reason StableReasonOf(facade::WhitelistReason reason)
{
    static const wz::helpers::EnumConverter<facade::WhitelistReason, Reason> Reasons{
        {facade::WhitelistReason::UrlDatabase, Reason::UrlDatabase},
        {facade::WhitelistReason::Cloud, Reason::Cloud},
    };
    return Reasons.Convert(reason);
}

Reason StableReasonOf(facade::ConclusiveCategoryReason reason)
{
    static const wz::helpers::EnumConverter<facade::ConclusiveCategoryReason, Reason> Reasons{
        {facade::ConclusiveCategoryReason::UrlDatabase, Reason::UrlDatabase},
        {facade::ConclusiveCategoryReason::Cloud, Reason::Cloud},
    };
    return Reasons.Convert(reason);
}

struct Renumbered
{
    std::uint32_t from;
    std::uint32_t to;
};

// The stable numbers of the facade's categories that differ from them; some stable categories
// stand for several of the facade's.
constexpr std::array StableCategories{
    Renumbered{2, 22},  Renumbered{7, 27},  Renumbered{8, 28},  Renumbered{9, 28},
    Renumbered{11, 28}, Renumbered{10, 34}, Renumbered{14, 34}, Renumbered{15, 35},
};

// A category without an entry keeps its number: 8, 9 and 11 all become 28 and 10 becomes 34, while
// 3 stays 3.
std::uint32_t StableCategoryOf(std::uint32_t category) noexcept
{
    const auto found = std::find_if(StableCategories.begin(), StableCategories.end(),
                                    [category](const Renumbered& entry) { return entry.from == category; });
    return found == StableCategories.end() ? category : found->to;
}

// Orders by category and then by reason, so that identical entries end up side by side, as
// std::unique needs.
bool ComesBefore(const Category& left, const Category& right) noexcept
{
    return left.category != right.category ? left.category < right.category : left.reason < right.reason;
}

} // namespace

UrlCategorizer::UrlCategorizer(oxa::IServiceLocator* locator, oxa::objptr_t<facade::IUrlCategorizer2> categorizer)
    : ObjectRootEx(locator), m_categorizer(std::move(categorizer))
{
    // Tests the member, as the parameter has been moved from. The throw prevents an object without
    // a categorizer, so GetVerdict need not check.
    oxa::Check(static_cast<bool>(m_categorizer));
}

oxa::result_t UrlCategorizer::GetVerdict(const char* url, UrlCategorizationResult& result) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // A null `url` is looked up as an empty one.
        const oxa::string16_t wideUrl = wz::helpers::text::ToUtf16(oxa::string8_t(url == nullptr ? "" : url));
        facade::OptionalVerdict answer;
        oxa::CheckResult(m_categorizer->GetVerdict(wideUrl, answer));

        // Cleared only after the lookup succeeded, so a failing categorizer leaves the caller's
        // former result untouched.
        result.whitelistReasons.clear();
        result.categories.clear();
        if (!answer.present) {
            return;
        }
        const facade::Verdict& verdict = answer.verdict;
        for (const facade::WhitelistReason reason : verdict.whitelistedReasons) {
            result.whitelistReasons.push_back(StableReasonOf(reason));
        }
        for (const facade::CategoryEntry& entry : verdict.conclusiveCategories) {
            // The entry holds its reason as a plain value; the cast checks nothing, and the table
            // behind StableReasonOf decides what is accepted.
            result.categories.push_back({StableCategoryOf(entry.category),
                                         StableReasonOf(static_cast<facade::ConclusiveCategoryReason>(entry.reason))});
        }
        auto& categories = result.categories;
        std::sort(categories.begin(), categories.end(), ComesBefore);
        // Categories 8 and 9 with the same reason have both become 28 with that reason; one of
        // them is kept.
        categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
    });
}

} // namespace wz::web_content_categorizer::stable_facade
