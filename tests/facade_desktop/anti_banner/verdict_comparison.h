// The filter's verdicts in the anti-banner tests' comparisons and failure messages; the module
// compares fields.
#pragma once

#include "wz/anti_banner_facade/verdict.h"

#include <cstdint>
#include <ostream>

namespace wz::anti_banner_facade {

inline bool operator==(const Verdict& left, const Verdict& right)
{
    return left.source == right.source && left.reason == right.reason;
}

inline void PrintTo(const Verdict& verdict, std::ostream* out)
{
    *out << '{' << static_cast<std::uint32_t>(verdict.source) << ", " << static_cast<std::uint32_t>(verdict.reason)
         << '}';
}

} // namespace wz::anti_banner_facade
