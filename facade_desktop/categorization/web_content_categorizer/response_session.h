// The core's session over one downloaded page. It asks the finance engine about the page's URL
// once, when it is made, and keeps the answer; the content goes to the engine's content session.
// Its verdict is the engine session's on the content seen so far, with the finance category added;
// it is composed on each request and once more when the last reference goes, and that final
// verdict is traced and reported to the sender, on the releasing thread. A failure of the final
// report is traced and dropped. One response uses it at a time.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/finance_url_categorizer_engine.h"
#include "wz/categorization/web_content_categorizer_engine.h"

namespace wz::categorization::web_content_categorizer {

// A failing finance engine throws CheckResultFailedException with its code, and no session is made.
oxa::objptr_t<services::categorization::web::ISession>
CreateResponseSession(oxa::IServiceLocator* locator, const oxa::string8_t& url,
                      oxa::objptr_t<web_content_categorizer_engine::IContentSession> engineSession,
                      finance_url_categorizer_engine::IFinanceUrlCategorizer& finance,
                      oxa::objptr_t<services::categorization::web::ICategorizationEvents> sender);

} // namespace wz::categorization::web_content_categorizer
