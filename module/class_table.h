// The module's class table: the one place that knows every class the host can create.
#pragma once

#include "oxa/object.h"

namespace wz::module {

// Builds a new factory for `classId` and stores it in `factory` with one reference for the
// caller; an unknown class answers 0x80000043 with null. Any thread may call it.
oxa::result_t GetClassObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory);

} // namespace wz::module
