// A URL lookup of the categorizer facade over the local engine and the cloud cache, with tracing
// off, through a facade whose category filter holds 10 and 10,000 IDs. `allocations` counts the
// heap allocations of the whole process in one lookup, `hostAllocations` the requests to the
// host's allocator service.
#include "bench/allocation_count.h"
#include "bench/categorization_lookup.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

namespace {

void CategorizationLookupThroughFilter(benchmark::State& state)
{
    wz::bench::CategorizationLookup fixture(static_cast<std::size_t>(state.range(0)));
    if (!fixture.Failure().empty()) {
        state.SkipWithError(fixture.Failure().c_str());
        return;
    }
    const std::size_t lookups = fixture.CloudLookups();
    const std::uint32_t hostBefore = fixture.HostAllocations();
    bool passed = true;
    const std::uint64_t heap = wz::bench::AllocationsOf([&] { passed = oxa::Succeeded(fixture.Lookup()); });
    const std::uint32_t hostAllocations = fixture.HostAllocations() - hostBefore;
    for ([[maybe_unused]] const auto& iteration : state) {
        passed = oxa::Succeeded(fixture.Lookup()) && passed;
    }
    if (!passed || !fixture.VerdictIsExpected()) {
        state.SkipWithError("a lookup failed or did not give the merged verdict");
        return;
    }
    if (fixture.CloudLookups() != lookups) {
        state.SkipWithError("a lookup asked the cloud");
        return;
    }
    state.counters["allocations"] = static_cast<double>(heap);
    state.counters["hostAllocations"] = static_cast<double>(hostAllocations);
}

} // namespace

BENCHMARK(CategorizationLookupThroughFilter)
    ->ArgName("filter")
    ->Arg(wz::bench::CategoryFilterSmall)
    ->Arg(wz::bench::CategoryFilterLarge);
