// The Do Not Track class sub-list of the module's class table: the task-state event handler
// (0x045A9BA8), the control (0xE0D45F16) and the facade (0x312B3D56), tested in that order.
#pragma once

#include "oxa/object.h"

namespace wz::dnt {

// The factory of `classId` as an oxa::IObjectFactory; any other ID is a null factory and
// 0x80000043.
oxa::result_t GetDntClassFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory);

} // namespace wz::dnt
