// The class-table entries of the three transformer factories. Any thread.
#pragma once

#include "oxa/object.h"

namespace wz::http_transformer {

// For the class ID of Utf8TransformerFactory, Utf8PersonalInfoTransformerFactory or
// UrlEncodingTransformerFactory (tested in this order): a new factory object in `factory`, with
// the caller's only reference. Any other class ID answers 0x80000043 with `factory` null.
oxa::result_t GetTransformerFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory);

} // namespace wz::http_transformer
