// The class-table entry of the three cloud analyzer factories (class IDs in
// wz/url_reputation/cloud_analyzer.h). Any thread.
#pragma once

#include "oxa/object.h"

namespace wz::url_reputation {

// For the class ID of the reputation, wcc or aggregated_info factory: a new class factory in
// `factory`, with the caller's only reference. Any other class ID answers 0x80000043 with
// `factory` null.
oxa::result_t GetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory);

} // namespace wz::url_reputation
