// Numbers the objects of one kind in their trace prefixes: "RequestFilter: 1", "RequestFilter: 2",
// and so on, for the whole life of the module. Any thread may call Next; concurrent callers get
// distinct numbers.
#pragma once

#include "oxa/string.h"

#include <atomic>
#include <cstdint>

namespace wz::helpers::tracer {

class FilterTracePrefix
{
public:
    explicit FilterTracePrefix(const char* prefix);

    // The prefix followed by the next number in decimal, starting at 1. Throws std::bad_alloc.
    oxa::string8_t Next();

private:
    const oxa::string8_t m_prefix;
    std::atomic<std::uint32_t> m_counter{0};
};

} // namespace wz::helpers::tracer
