/*
 * Creates a category view factory, a categorizer core and a categorizer facade through a module,
 * and publishes them in a ServiceLocator. Each one is created by its construction interface,
 * queried for the interface to publish, given its settings and only then published. The shared
 * Offering supplies the code that is returned when a step fails. NamedCategories derives a sorted
 * list of category IDs from the keys of a localization table.
 */
#include "host/categorization_services.h"

#include "host/module_offering.h"
#include "oxa/objptr.h"
#include "oxa/vector.h"
#include "wz/categorization/wcc_view/category_view.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace wz::host {
namespace {

namespace core = wz::categorization::web_content_categorizer;
namespace facade = wz::categorization::web_content_categorizer_facade;
namespace wcc_view = wz::categorization::wcc_view;

constexpr char16_t CategoryKeyPrefix = u'_';

// The ID of a key "_N", or false for any other key.
bool CategoryOfKey(std::u16string_view key, std::uint32_t& category)
{
    // A lone "_" has no digits and is refused.
    if (key.size() < 2 || key.front() != CategoryKeyPrefix) {
        return false;
    }
    std::string digits;
    // from_chars does not read char16_t, so the digits are copied to char. The range check makes
    // that lossless and also rules out signs and spaces.
    for (const char16_t unit : key.substr(1)) {
        if (unit < u'0' || unit > u'9') {
            return false;
        }
        digits.push_back(static_cast<char>(unit));
    }
    // "_42" gives 42 and "_007" gives 7. "_4294967296" does not fit 32 bits, so the answer is
    // false and category keeps its value.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), category);
    return error == std::errc() && end == digits.data() + digits.size();
}

bool OfferCategoryViews(Offering& offering, ServiceLocator& locator,
                        const oxa::types::vector_t<std::uint32_t>& categories)
{
    oxa::objptr_t<wcc_view::IConstruct> construct;
    oxa::objptr_t<wcc_view::ICategoryViewFactory> views;
    // The order matters: Query dereferences construct, which Create has to fill first.
    if (!offering.Create("category view factory", wcc_view::CategoryViewFactoryClassId, construct) ||
        !offering.Query("category view factory", *construct, views)) {
        return false;
    }
    if (!offering.Succeeded("category view factory", "its categories", construct->Construct(categories))) {
        return false;
    }
    // Published after Construct has succeeded, so that nobody can get a factory without its
    // categories from the locator.
    locator.Publish(views.Get(), wcc_view::CategoryViewFactoryClassId);
    return true;
}

bool OfferCategorizerCore(Offering& offering, ServiceLocator& locator, const core::Settings& settings)
{
    oxa::objptr_t<core::IConstruct> construct;
    oxa::objptr_t<core::IWebContentCategorizer> categorizer;
    if (!offering.Create("categorizer core", core::WebContentCategorizerClassId, construct) ||
        !offering.Query("categorizer core", *construct, categorizer) ||
        !offering.Succeeded("categorizer core", "its settings", construct->Construct(&settings))) {
        return false;
    }
    locator.Publish(categorizer.Get(), core::WebContentCategorizerClassId);
    return true;
}

bool OfferCategorizerFacade(Offering& offering, ServiceLocator& locator, const facade::Settings& settings)
{
    oxa::objptr_t<facade::IConstruct> construct;
    oxa::objptr_t<facade::IWebContentCategorizer2> categorizer;
    if (!offering.Create("categorizer facade", facade::WebContentCategorizerClassId, construct) ||
        !offering.Query("categorizer facade", *construct, categorizer) ||
        !offering.Succeeded("categorizer facade", "its settings", construct->Construct(settings))) {
        return false;
    }
    locator.Publish(categorizer.Get(), facade::WebContentCategorizerClassId);
    return true;
}

} // namespace

// The list is empty if the table lacks the scope or its fallback culture. Keys of another form are
// skipped, and the texts are not looked at. Duplicates stay: "_7" and "_07" give 7 twice.
oxa::types::vector_t<std::uint32_t> NamedCategories(const LocalizationTable& table)
{
    oxa::types::vector_t<std::uint32_t> categories;
    const auto scope = table.find(CategoryNamesScope);
    if (scope == table.end()) {
        return categories;
    }
    const auto texts = scope->second.find(FallbackCulture);
    if (texts == scope->second.end()) {
        return categories;
    }
    for (const auto& [key, text] : texts->second) {
        if (std::uint32_t category = 0; CategoryOfKey(key, category)) {
            categories.push_back(category);
        }
    }
    // Sorted as numbers, because as text "_10" would come before "_9".
    std::sort(categories.begin(), categories.end());
    return categories;
}

oxa::result_t OfferCategorizationServices(const Module& module, ServiceLocator& locator,
                                          const CategorizationHostParts& parts, std::string& reason)
{
    Offering offering(module, locator, reason);
    // Stops at the first failure without taking anything back: if the facade fails, the view
    // factory and the core have already been published.
    if (!OfferCategoryViews(offering, locator, parts.viewCategories) ||
        !OfferCategorizerCore(offering, locator, parts.core) ||
        !OfferCategorizerFacade(offering, locator, parts.facade)) {
        return offering.Code();
    }
    return oxa::result::Ok;
}

} // namespace wz::host
