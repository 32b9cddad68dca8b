// What a host does to offer the module's web categorization: through the module's factories it
// creates the category view factory, constructed with the categories that the host's localization
// names, the categorizer core and the categorizer facade, constructs each, and publishes them in
// the locator under ICategoryViewFactory, IWebContentCategorizer and IWebContentCategorizer2. The
// response provider then names categories on its pages with the module's own view. The locator
// must serve the host's categorization engine, and its finance engine unless the core's settings
// turn finance categories off, before the core starts (at once when the system has been up for
// the core's delay); it holds the components until it goes. One thread.
#pragma once

#include "host/localization.h"
#include "host/module.h"
#include "host/service_locator.h"
#include "oxa/result.h"
#include "oxa/vector.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/facade.h"

#include <cstdint>
#include <string>

namespace wz::host {

// The localization scope that names the categories, each under "_" and its ID.
inline constexpr const char16_t* CategoryNamesScope = u"wz_categorization_wcc";

struct CategorizationHostParts
{
    // The categories that the view names, in this order.
    oxa::types::vector_t<std::uint32_t> viewCategories;
    wz::categorization::web_content_categorizer::Settings core;
    wz::categorization::web_content_categorizer_facade::Settings facade;
};

// The categories that `table` names in the fallback culture, ascending.
oxa::types::vector_t<std::uint32_t> NamedCategories(const LocalizationTable& table);

// On failure `reason` says in one line which step failed and how; what was published before that
// step stays in the locator.
oxa::result_t OfferCategorizationServices(const Module& module, ServiceLocator& locator,
                                          const CategorizationHostParts& parts, std::string& reason);

} // namespace wz::host
