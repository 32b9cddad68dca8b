// ParseUrl on URLs of 1, 2, 4 and 8 times a base length: time grows with the length and no
// allocation is made, since the parts point into the caller's text.
#include "bench/allocation_count.h"
#include "bench/bench_cases.h"
#include "internal/oxa/network/url_syntax.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int LengthFactor = 2;

void ParseUrlOfGrowingLength(benchmark::State& state)
{
    const auto url = wz::bench::UrlOfLength(static_cast<std::size_t>(state.range(0)));
    oxa::network::UrlComponents<char> parts;
    const auto parse = [&] {
        oxa::network::ParseUrl(url, parts);
        benchmark::DoNotOptimize(parts);
    };
    const auto allocations = wz::bench::AllocationsOf(parse);
    for ([[maybe_unused]] const auto& iteration : state) {
        parse();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["length"] = static_cast<double>(url.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(url.size()));
    state.SetComplexityN(static_cast<std::int64_t>(url.size()));
}

} // namespace

BENCHMARK(ParseUrlOfGrowingLength)
    ->RangeMultiplier(LengthFactor)
    ->Range(wz::bench::UrlBaseLength, 8 * wz::bench::UrlBaseLength)
    ->Complexity(benchmark::oN);
