// The finance engine of a core whose settings turn finance categories off: it knows no financial
// site. No services; stateless; any thread.
#pragma once

#include "oxa/objptr.h"
#include "wz/categorization/finance_url_categorizer_engine.h"

namespace wz::categorization::web_content_categorizer {

// Throws when it cannot be made.
oxa::objptr_t<finance_url_categorizer_engine::IFinanceUrlCategorizer> CreateFinanceUrlCategorizerDummy();

} // namespace wz::categorization::web_content_categorizer
