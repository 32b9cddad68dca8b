// One chunk of 1 KiB and of 64 KiB through the web site control response filter of the
// harmful-site monitor while the cloud's answer is pending, with tracing off: the filter gives the
// chunk to the session and holds the response. Neither the filter nor the monitor's session reads
// a byte of the chunk, so no throughput is given. `allocations` counts the heap allocations of the
// whole process in one OnData, `hostAllocations` the requests to the host's allocator service.
#include "bench/allocation_count.h"
#include "bench/web_site_control_chunk.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

namespace {

void WebSiteControlChunkWhileVerdictPending(benchmark::State& state)
{
    wz::bench::WebSiteControlChunk fixture(static_cast<std::size_t>(state.range(0)));
    if (!fixture.Failure().empty()) {
        state.SkipWithError(fixture.Failure().c_str());
        return;
    }
    const std::uint32_t hostBefore = fixture.HostAllocations();
    bool passed = true;
    const std::uint64_t heap = wz::bench::AllocationsOf([&] { passed = oxa::Succeeded(fixture.Feed()); });
    const std::uint32_t hostAllocations = fixture.HostAllocations() - hostBefore;
    for ([[maybe_unused]] const auto& iteration : state) {
        passed = oxa::Succeeded(fixture.Feed()) && passed;
    }
    if (!passed) {
        state.SkipWithError("OnData failed");
        return;
    }
    if (!fixture.End()) {
        state.SkipWithError("the response did not pass whole at its end, or the cloud answered");
        return;
    }
    state.counters["allocations"] = static_cast<double>(heap);
    state.counters["hostAllocations"] = static_cast<double>(hostAllocations);
}

} // namespace

BENCHMARK(WebSiteControlChunkWhileVerdictPending)
    ->ArgName("bytes")
    ->Arg(static_cast<std::int64_t>(wz::bench::WebSiteControlChunkSmall))
    ->Arg(static_cast<std::int64_t>(wz::bench::WebSiteControlChunkLarge));
