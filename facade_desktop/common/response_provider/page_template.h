// Reading a block-page template: the file joined to the template folder, read whole as UTF-8,
// with the text direction of the client's culture already applied. Any thread.
#pragma once

#include "app_ctrl/process_culture.h"
#include "oxa/string.h"

namespace wz::response_provider {

// `file` appended to `folder` with the platform's separator between them, unless the folder is
// empty or already ends in one ('\' or '/'); an empty `file` leaves the folder as it is.
oxa::string16_t JoinPath(const oxa::string16_t& folder, const oxa::string16_t& file);

// The template `file` of `folder`, its "%RTL_SUPPORT_TEXT_DIRECTION%" replaced by dir="rtl" for
// the right-to-left cultures 0 and 10 and dir="ltr" for every other. A file that cannot be read
// throws CheckResultFailedException with the platform's code (a missing one 0x80010102).
oxa::string8_t LoadTemplate(const oxa::string16_t& folder, const oxa::string16_t& file,
                            const wz::helpers::ProcessCulture& culture);

} // namespace wz::response_provider
