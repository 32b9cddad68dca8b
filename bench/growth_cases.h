// The worst inputs found for each parser of outside bytes, made at a size that instructions.sh
// counts at n and at ten times n, so that a cost which grows faster than the input shows as a ratio
// above ten. A case holds its input and whatever service parses it, made outside the count; Run
// parses it once. One thread.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace wz::bench {

class GrowthCase
{
public:
    GrowthCase() = default;
    GrowthCase(const GrowthCase&) = delete;
    GrowthCase& operator=(const GrowthCase&) = delete;
    virtual ~GrowthCase() = default;

    // One parse of the input; false when it did not give the answer the input was made for.
    virtual bool Run() = 0;
    // The bytes or characters of the input.
    virtual std::size_t Length() const = 0;
};

// The names of the cases, in the order instructions.sh counts them.
std::span<const std::string_view> GrowthCaseNames();

// The case `name` with `size` repeats of its growing piece, or null when there is no such case.
// Throws when its set-up fails.
std::unique_ptr<GrowthCase> MakeGrowthCase(std::string_view name, std::size_t size);

} // namespace wz::bench
