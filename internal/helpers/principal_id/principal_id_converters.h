// Conversions between a user's security identifier as bytes (the key of per-user data) and its
// text form "S-1-5-18" (how the host and older settings name users). Each comes as a form that
// answers a result code and leaves the output as it was on a failure, and as a form that returns
// the value and throws oxa::CheckResultFailedException with the code. Text that is no SID, and
// bytes that are fewer than 8 or fewer than 8 + 4 x their sub-authority count, give 0x80070539;
// no memory gives 0x80000041. Stateless; any thread.
#pragma once

#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"

namespace wz::helpers {

using SidBytes = oxa::types::vector_t<unsigned char>;

oxa::result_t ConvertStringToSid(const oxa::string16_t& text, SidBytes& sid) noexcept;
// The bytes use the process heap.
SidBytes ConvertStringToSid(const oxa::string16_t& text);

oxa::result_t ConvertSidToString(const SidBytes& sid, oxa::string16_t& text) noexcept;
// The text uses the process heap.
oxa::string16_t ConvertSidToString(const SidBytes& sid);

} // namespace wz::helpers
