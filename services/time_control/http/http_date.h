// The Date header of an HTTP response as a moment: the RFC 1123 form of RFC 822 dates,
//   [Day ","] DD Mon YYYY HH:MM:SS zone
// where the zone is a name of the zone table, a military letter or +HHMM / -HHMM. Names compare
// case-sensitively, blanks are what the C library's isspace says, and the day of week is read but
// not compared with the date. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace wz::services::time_control_internal {

// The moment that `value` names, in FILETIME ticks (UTC): its fields read as UTC, minus the zone's
// offset. A value that names none throws:
// - std::runtime_error with the reason: "no data after day of week", "no comma after day of week",
//   "no month", "corrupted time", "date out of range", "corrupted zone" or "invalid table key";
// - boost::bad_lexical_cast for a number that is missing or does not fit 16 bits;
// - oxa::datetime::TimeSystemError for fields that have no moment (day 0, a year after 30828).
std::uint64_t ParseHttpDate(std::string_view value);

} // namespace wz::services::time_control_internal
