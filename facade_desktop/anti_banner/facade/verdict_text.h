// The text form of an anti-banner verdict in traces, "{source: UserLists, reason: WhiteDomain}",
// which support staff read in the logs of the HTTP filter and the blocker alike. A value outside
// the enumerations is written as "<unknown> - " and its number. Stateless; any thread.
#pragma once

#include "internal/oxa/record_stream.h"
#include "wz/anti_banner_facade/verdict.h"

#include <string_view>

namespace wz::anti_banner_facade {

// The name of the value; empty for a value outside the enumeration.
std::string_view SourceName(VerdictSource source) noexcept;
std::string_view ReasonName(VerdictReason reason) noexcept;

// Streams the verdict's text form into a trace record.
struct VerdictText
{
    const Verdict& verdict;
};

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, VerdictText text) noexcept;

} // namespace wz::anti_banner_facade
