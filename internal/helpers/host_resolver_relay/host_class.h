// Creating an object of one of the host's own classes, through the host's factory provider
// (oxa::IObjectFactoryProvider) found in the locator. Any thread.
#pragma once

#include "oxa/object.h"

namespace wz::helpers::host_resolver {

// A new object of the host's class `classId`, created with `locator` and queried for `iid`, in
// `out` with one reference for the caller. Answers the first failure of the provider lookup, the
// factory lookup or the creation (0x8000004C for a step that succeeds without an object); `out`
// is then null. Every temporary reference is released.
oxa::result_t CreateInstance(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::iid_t iid, void** out) noexcept;

} // namespace wz::helpers::host_resolver
