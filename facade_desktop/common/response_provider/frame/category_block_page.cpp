/*
 * Fills a block page by walking the list of steps that the concrete page passes to the
 * constructor. Prepare puts the product names and fixed texts into the stored template once.
 * MakePage starts from that template for each request, applies the steps in list order and clears
 * what is left of the false-positive link at the end.
 */
#include "facade_desktop/common/response_provider/frame/category_block_page.h"

#include "facade_desktop/common/response_provider/frame/category_name.h"

namespace wz::response_provider {
namespace {

constexpr std::string_view CategoriesSeparator = ", ";

oxa::string8_t CategoryNames(wz::categorization::wcc_view::ICategoryView* view,
                             const parental_control::web_site_control::BlockPageParameters& request)
{
    oxa::string8_t names;
    for (const web_site_control::Category& category : request.categories) {
        // The separator waits until something has been written: "Games" and "Chat" give "Games,
        // Chat", and an empty list gives an empty string.
        if (!names.empty()) {
            names.append(CategoriesSeparator);
        }
        names += CategoryName(view, category.id);
    }
    return names;
}

} // namespace

// The steps are kept as a span, not copied, so the array behind them must outlive the provider.
CategoryBlockPageFrame::CategoryBlockPageFrame(oxa::IServiceLocator* locator, std::span<const PageFillStep> steps)
    : PageProviderBase(locator), m_steps(steps)
{}

void CategoryBlockPageFrame::Prepare()
{
    ApplyProductNames();
    ApplyParentalControlTexts();
}

oxa::string8_t
CategoryBlockPageFrame::MakePage(const parental_control::web_site_control::BlockPageParameters& request) const
{
    oxa::Check(request.verdictReason == web_site_control::VerdictReason::Categories);

    PageText page(Template().view());
    for (const PageFillStep& step : m_steps) {
        switch (step.kind) {
        case PageFillStep::Kind::LocalizedKey:
            LocalizeKey(page, step.key);
            break;
        case PageFillStep::Kind::EscapedUrl:
            page.ReplaceWithValue(step.placeholder, EscapeHtml(request.url.view()).view());
            break;
        case PageFillStep::Kind::UrlDigest:
            page.ReplaceWithValue(step.placeholder, MakeUrlDigest(request.url.view()).view());
            break;
        case PageFillStep::Kind::FalsePositiveLink:
            page.ReplaceWithValue(step.placeholder, EscapeLink(request.falsePositiveLink.view()).view());
            break;
        case PageFillStep::Kind::KeyText:
            page.Replace(step.placeholder, Texts().Get(oxa::string8_t(step.key)).view());
            break;
        case PageFillStep::Kind::CategoryNames:
            page.Replace(step.placeholder, CategoryNames(CategoryView(), request).view());
            break;
        }
    }
    // Matters for a page whose steps leave out the link, or whose "$FalsePositiveWarn" text could
    // not be fetched: the raw placeholders would otherwise stay in the page.
    RemoveFalsePositiveLink(page);
    return page.Text();
}

} // namespace wz::response_provider
