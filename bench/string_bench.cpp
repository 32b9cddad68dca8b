// n appends of 8 characters to a framework string cost amortised constant time each: the
// capacity doubles, so the allocations grow with log n while the time grows with n.
#include "bench/allocation_count.h"
#include "bench/bench_cases.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int CountFactor = 2;

void AppendsOfGrowingCount(benchmark::State& state)
{
    wz::bench::CountingAllocator allocator;
    const oxa::Allocator<char> memory(&allocator);
    const auto count = state.range(0);
    const auto build = [&] {
        const auto text = wz::bench::Appended(count, memory);
        benchmark::DoNotOptimize(text.data());
    };
    build();
    const auto requests = allocator.Requests();
    for ([[maybe_unused]] const auto& iteration : state) {
        build();
    }
    state.counters["allocations"] = static_cast<double>(requests);
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}

} // namespace

BENCHMARK(AppendsOfGrowingCount)
    ->RangeMultiplier(CountFactor)
    ->Range(wz::bench::AppendBaseCount, 8 * wz::bench::AppendBaseCount)
    ->Complexity(benchmark::oN);
