// A cache hit through the synchronous reputation analyzer with a time-out of 0, as the filters
// ask once per request: with the known zones and no lookup pending, and with a thousand zones and
// a thousand lookups pending at the cloud. `allocations` counts the heap allocations of one hit.
#include "bench/allocation_count.h"
#include "bench/cloud_cache_hit.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

void CloudCacheHitThroughAnalyze(benchmark::State& state)
{
    const wz::bench::CloudHitSetting setting{static_cast<std::size_t>(state.range(0)),
                                             static_cast<std::size_t>(state.range(1))};
    wz::bench::CloudCacheHit fixture(setting);
    if (!fixture.Failure().empty()) {
        state.SkipWithError(fixture.Failure().c_str());
        return;
    }
    const auto hit = [&] { benchmark::DoNotOptimize(fixture.Hit()); };
    const auto allocations = wz::bench::AllocationsOf(hit);
    for ([[maybe_unused]] const auto& iteration : state) {
        hit();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["zones"] = static_cast<double>(setting.zones);
    state.counters["pending"] = static_cast<double>(setting.pending);
}

} // namespace

BENCHMARK(CloudCacheHitThroughAnalyze)
    ->ArgNames({"zones", "pending"})
    ->Args({wz::bench::CloudHitKnownZones, 0})
    ->Args({wz::bench::CloudHitLoad, wz::bench::CloudHitLoad});
