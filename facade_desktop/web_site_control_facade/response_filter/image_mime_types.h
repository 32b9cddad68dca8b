// The media types whose responses the browser's content blocker takes away as images.
#pragma once

#include "oxa/string.h"

namespace wz::web_site_control {

// Whether `mediaType` is one of the image types, compared without regard to case. Any thread.
bool IsImageMimeType(const oxa::string8_t& mediaType);

} // namespace wz::web_site_control
