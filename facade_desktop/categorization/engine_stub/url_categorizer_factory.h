// The engine stub's URL categorizers, which find nothing in any URL, and their factory. Neither
// has services of its own: failures are answered untraced. Stateless; any thread.
#pragma once

#include "oxa/objptr.h"
#include "wz/categorization/web_content_categorizer_engine.h"

namespace wz::web_content_categorizer_engine {

// A new factory with one reference; throws when it cannot be made.
oxa::objptr_t<IUrlCategorizerFactory> CreateUrlCategorizerFactory();

} // namespace wz::web_content_categorizer_engine
