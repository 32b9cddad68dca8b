// Anti-banner on the recorded workload (bench/anti_banner_workload.h): the URL analyzer's verdict,
// with the partner list on, on every recorded request, and the rules provider factory's load of
// both lists, each with all the lines of the lists and with every tenth. Items are requests.
// Without the shared data folder the cases are skipped with a line that says so.
#include "bench/allocation_count.h"
#include "bench/anti_banner_workload.h"
#include "oxa/result.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace {

// One fixture per line step, made on first use and kept: loading the lists is no analysis's.
wz::bench::AntiBannerWorkload& Fixture(std::size_t lineStep)
{
    static std::map<std::size_t, std::unique_ptr<wz::bench::AntiBannerWorkload>> fixtures;
    auto& fixture = fixtures[lineStep];
    if (!fixture) {
        fixture = std::make_unique<wz::bench::AntiBannerWorkload>(lineStep);
    }
    return *fixture;
}

bool Ready(benchmark::State& state, const wz::bench::AntiBannerWorkload& fixture)
{
    if (!fixture.Failure().empty()) {
        state.SkipWithError(fixture.Failure().c_str());
        return false;
    }
    return true;
}

void AntiBannerAnalysisOfRecordedRequests(benchmark::State& state)
{
    const auto& fixture = Fixture(static_cast<std::size_t>(state.range(0)));
    if (!Ready(state, fixture)) {
        return;
    }
    const std::size_t requests = fixture.Requests();
    std::size_t blocked = 0;
    const std::uint64_t allocations = wz::bench::AllocationsOf([&] {
        for (std::size_t index = 0; index < requests; ++index) {
            blocked += fixture.Analyze(index) == wz::anti_banner::UrlVerdict::FoundInBlackList ? 1 : 0;
        }
    });
    for ([[maybe_unused]] const auto& iteration : state) {
        for (std::size_t index = 0; index < requests; ++index) {
            benchmark::DoNotOptimize(fixture.Analyze(index));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(requests));
    state.counters["blocked"] = static_cast<double>(blocked);
    state.counters["allocationsPerRequest"] = static_cast<double>(allocations) / static_cast<double>(requests);
}
BENCHMARK(AntiBannerAnalysisOfRecordedRequests)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void AntiBannerLoadOfBothLists(benchmark::State& state)
{
    auto& fixture = Fixture(static_cast<std::size_t>(state.range(0)));
    if (!Ready(state, fixture)) {
        return;
    }
    for ([[maybe_unused]] const auto& iteration : state) {
        if (oxa::Failed(fixture.Load())) {
            state.SkipWithError("the lists no longer load");
            return;
        }
    }
    state.counters["lines"] = static_cast<double>(fixture.Lines());
    state.counters["retainedBytes"] = static_cast<double>(fixture.RetainedBytes());
}
BENCHMARK(AntiBannerLoadOfBothLists)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
