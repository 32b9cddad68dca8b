// n appends of 8 characters to a framework string cost amortised constant time each: the
// capacity doubles, so the allocations grow with log n while the time grows with n.
#include "bench/allocation_count.h"
#include "oxa/string.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

namespace {

constexpr std::int64_t BaseCount = 1024;
constexpr int CountFactor = 2;
constexpr std::string_view Piece = "abcdefgh";

void AppendsOfGrowingCount(benchmark::State& state)
{
    wz::bench::CountingAllocator allocator;
    const oxa::Allocator<char> memory(&allocator);
    const auto count = state.range(0);
    const auto build = [&] {
        oxa::string8_t text(nullptr, 0, memory);
        for (std::int64_t index = 0; index < count; ++index) {
            text.append(Piece.data(), Piece.size());
        }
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
    ->Range(BaseCount, 8 * BaseCount)
    ->Complexity(benchmark::oN);
