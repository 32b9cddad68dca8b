// What a URL categorizer or a page session of the core reports to: the sender hands a
// categorization to the creator's subscriber when the verdict is white-listed or has a conclusive
// category (possible categories alone are never reported), and traces a subscriber's failure at
// level 800 without letting it change anything. Without a subscriber a null sender stands in. Each
// categorizer and session has its own sender; the sender holds the subscriber. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/categorization/categorizer_core.h"

namespace wz::categorization::web_content_categorizer {

// A sender over `subscriber`, or the null sender when it is null. Throws when it cannot be made.
oxa::objptr_t<services::categorization::web::ICategorizationEvents>
CreateCategorizationEventsSender(oxa::IServiceLocator* locator,
                                 services::categorization::web::ICategorizationEvents* subscriber);

} // namespace wz::categorization::web_content_categorizer
