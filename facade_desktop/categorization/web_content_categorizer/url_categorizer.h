// The core's URL categorizer: asks the engine's URL categorizer, reports the engine's verdict to
// its sender, then adds the finance engine's category for the URL. The finance category is no part
// of the report. It holds its engine categorizer, the finance engine and the sender for its life,
// which may outlast the core. No state per call: any number of threads at once.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/finance_url_categorizer_engine.h"
#include "wz/categorization/web_content_categorizer_engine.h"

namespace wz::categorization::web_content_categorizer {

// Throws when it cannot be made.
oxa::objptr_t<services::categorization::web::IUrlCategorizer>
CreateUrlCategorizer(oxa::IServiceLocator* locator,
                     oxa::objptr_t<web_content_categorizer_engine::IUrlCategorizer> engine,
                     oxa::objptr_t<finance_url_categorizer_engine::IFinanceUrlCategorizer> finance,
                     oxa::objptr_t<services::categorization::web::ICategorizationEvents> sender);

} // namespace wz::categorization::web_content_categorizer
