// WildcardMatch of the mask *a*a*a*a*b against runs of 'a' from 64 to 4096 characters: with its
// one backtracking point the match costs time in proportion to the run, and it allocates nothing.
#include "bench/allocation_count.h"
#include "bench/bench_cases.h"
#include "services/url_processing/masks/url_mask.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr int RunFactor = 4;
// Four lengths, each RunFactor times the one before.
constexpr std::int64_t LongestRunLength = wz::bench::RunBaseLength * RunFactor * RunFactor * RunFactor;

void WildcardMatchOfGrowingRun(benchmark::State& state)
{
    const auto run = wz::bench::RunOfA(static_cast<std::size_t>(state.range(0)));
    const auto match = [&] {
        benchmark::DoNotOptimize(wz::services::url_processing::WildcardMatch(run, wz::bench::StarredMask, false));
    };
    const auto allocations = wz::bench::AllocationsOf(match);
    for ([[maybe_unused]] const auto& iteration : state) {
        match();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(WildcardMatchOfGrowingRun)
    ->RangeMultiplier(RunFactor)
    ->Range(wz::bench::RunBaseLength, LongestRunLength)
    ->Complexity(benchmark::oN);
