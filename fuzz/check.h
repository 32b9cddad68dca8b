// What the fuzzers share: a broken property stops the run with its text, so that libFuzzer keeps
// the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <source_location>

namespace wz::fuzz {

inline void Require(bool holds, const char* property, std::source_location where = std::source_location::current())
{
    if (holds) {
        return;
    }
    std::fprintf(stderr, "%s:%u: property broken: %s\n", where.file_name(), static_cast<unsigned>(where.line()),
                 property);
    std::abort();
}

} // namespace wz::fuzz
