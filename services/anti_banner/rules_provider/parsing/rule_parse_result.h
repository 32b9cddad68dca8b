#pragma once

#include <cstdint>

namespace wz::anti_banner::rule_processing {

// What a rule parser made of one filter-list line.
enum class RuleParseResult : std::uint8_t
{
    // Stored, or a line that is rightly ignored (blank, comment, header).
    Accepted = 0,
    Error = 1,
    // Not an element-hiding line: the URL-rule parser takes it.
    NotElementHiding = 2,
    NotSupported = 3,
};

} // namespace wz::anti_banner::rule_processing
