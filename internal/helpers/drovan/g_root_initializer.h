// The binary's one drovan root. Components that build drovan structures set it when they are
// built; it is never cleared or released, since the host's root outlives the module. Any thread.
#pragma once

#include "oxa/object.h"

namespace wz::helpers::drovan {

// Takes the root from the locator's IDrovanRootProvider (0xEF9425BB) and makes it the global
// root, in place of any earlier one. A missing provider or a failing GetRoot throws
// oxa::CheckResultFailedException with the code, a provider that hands out no root throws it
// with 0x8000006B, and each leaves the global root as it was.
void InitializeGlobalRoot(oxa::IServiceLocator* locator);

} // namespace wz::helpers::drovan
