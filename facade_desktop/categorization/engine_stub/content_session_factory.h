// The engine stub's content sessions, which find nothing in any page, and their factory. Neither
// has services of its own: failures are answered untraced. Stateless; any thread.
#pragma once

#include "oxa/objptr.h"
#include "wz/categorization/web_content_categorizer_engine.h"

namespace wz::web_content_categorizer_engine {

// A new factory with one reference; throws when it cannot be made.
oxa::objptr_t<IContentSessionFactory> CreateContentSessionFactory();

} // namespace wz::web_content_categorizer_engine
