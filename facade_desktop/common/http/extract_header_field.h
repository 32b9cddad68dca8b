// One field of a host message header, for callers to whom an absent field is an empty one.
#pragma once

#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/http_message.h"

namespace wz::helpers {

// The value of the field `name` of `header`; empty when the header has no such field. Any other
// failure of the header throws CheckFailedException. The reference in `header` is released
// before the function returns.
oxa::string8_t ExtractHeaderField(const oxa::string8_t& name,
                                  oxa::objptr_t<traffic_processing::protocollers::http::IMessageHeader> header);

} // namespace wz::helpers
