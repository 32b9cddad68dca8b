/*
 * Takes a block page's template from its raw text to the prepared form that requests start from.
 * SetInputs stores the template, the localizer and the category view, and so comes first. The
 * Apply methods each load the stored template, replace placeholders and store the result back, so
 * their changes add up. They write members without a lock and therefore belong to the preparation,
 * before the provider is shared.
 */
#include "facade_desktop/common/response_provider/frame/page_provider.h"

#include "app_core/environment.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"

#include <string>
#include <utility>

namespace wz::response_provider {
namespace {

constexpr char16_t ProductTypeVariable[] = u"%ProductType%";
constexpr char16_t ProductNamePrefix[] = u"ProductName_";
constexpr char16_t ProductNameSuffix[] = u"_Full";

std::string Placeholder(std::string_view key)
{
    std::string placeholder("$");
    placeholder.append(key);
    return placeholder;
}

// The whole product name, the part before its first blank and the part after it.
struct ProductNames
{
    oxa::string16_t whole;
    oxa::string16_t first;
    oxa::string16_t second;
};

// Splits at the first blank only: "Alpha Beta Gamma" gives "Alpha" and "Beta Gamma". A name
// without a blank is its own first part and leaves the second empty.
ProductNames SplitProductType(const oxa::string16_t& name)
{
    const auto blank = name.find(u' ');
    if (blank == oxa::string16_t::npos) {
        return {name, name, {}};
    }
    return {name, name.substr(0, blank), name.substr(blank + 1)};
}

} // namespace

PageProviderBase::PageProviderBase(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void PageProviderBase::SetInputs(PageInputs inputs)
{
    m_template = std::move(inputs.templateText);
    m_localizer = std::move(inputs.localizer);
    // Built from the member, so m_localizer must be set first. The member is kept as well because
    // ApplyProductNames makes a 16-bit wrapper from it.
    m_texts = wz::localization::LocalizerWrapper<char>(m_localizer);
    m_categoryView = std::move(inputs.categoryView);
}

void PageProviderBase::LocalizeKey(PageText& page, std::string_view key) const noexcept
{
    try {
        const oxa::string8_t text = m_texts.Get(oxa::string8_t(key));
        page.Replace(Placeholder(key), text.view());
    } catch (...) {
        ManageException();
    }
}

void PageProviderBase::LocalizeOptionalKey(PageText& page, std::string_view key) const noexcept
{
    try {
        const auto text = m_texts.TryGet(oxa::string8_t(key));
        page.Replace(Placeholder(key), text ? text->view() : std::string_view());
    } catch (...) {
        ManageException();
    }
}

void PageProviderBase::ApplyProductNames()
{
    const auto environment = oxa::GetInterface<app_core::IEnvironment>(Locator());
    oxa::string16_t productType;
    oxa::CheckResult(environment->Expand(oxa::string16_t(ProductTypeVariable), &productType));

    // A product type that expands to "X" asks for the key "ProductName_X_Full".
    oxa::string16_t key(ProductNamePrefix);
    key += productType;
    key += ProductNameSuffix;
    const ProductNames names = SplitProductType(wz::localization::LocalizerWrapper<char16_t>(m_localizer).Get(key));

    PageText page(m_template.view());
    page.Replace("$PRODUCT", helpers::text::ToUtf8(names.whole).view());
    page.Replace("$PRODNAME1", helpers::text::ToUtf8(names.first).view());
    page.Replace("$PRODNAME2", helpers::text::ToUtf8(names.second).view());
    // Stored only after all three replacements, so an exception above leaves the template as it
    // was, without a half-filled name.
    m_template = page.Text();
}

bool PageProviderBase::TryApplyProductNames() noexcept
{
    try {
        ApplyProductNames();
        return true;
    } catch (...) {
        ManageException();
        return false;
    }
}

void PageProviderBase::ApplyCommonTexts() noexcept
{
    // Each key is a pass of its own with its own error handling, so one missing text does not hold
    // up the rest.
    for (const std::string_view key : {"Action", "DetailsTitle", "UrlSectionTitle", "Reason"}) {
        LocalizeTemplateKey(key, true);
    }
}

void PageProviderBase::ApplyParentalControlTexts() noexcept
{
    ApplyCommonTexts();
    LocalizeTemplateKey("BlockedByParentalControl", true);
    // Optional, so a scope without this text shows nothing there instead of the raw
    // "$BackControlText".
    LocalizeTemplateKey("BackControlText", false);
}

void PageProviderBase::ApplyWebAvTexts() noexcept
{
    ApplyCommonTexts();
    LocalizeTemplateKey("BlockedByWebAV", true);
}

void PageProviderBase::LocalizeTemplateKey(std::string_view key, bool mandatory) noexcept
{
    // LocalizeKey and LocalizeOptionalKey handle their own failures. This handler is for loading
    // and storing the template, which may run out of memory; an exception leaving this noexcept
    // method would end the process.
    try {
        PageText page(m_template.view());
        if (mandatory) {
            LocalizeKey(page, key);
        } else {
            LocalizeOptionalKey(page, key);
        }
        m_template = page.Text();
    } catch (...) {
        ManageException();
    }
}

// Changes just the page it is given, not a provider's template, so it can run on each request's
// copy.
void RemoveFalsePositiveLink(PageText& page)
{
    page.Replace("%FALSEPOSITIVEWARNURL%", {});
    page.Replace("$FalsePositiveWarn", {});
}

} // namespace wz::response_provider
