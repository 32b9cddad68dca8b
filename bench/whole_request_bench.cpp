// The whole request: one exchange of a browser for a clean URL with a cached good answer, through
// the module's anti-malware, anti-phishing and Do Not Track filters, with tracing off. Later
// features join it as they register their filters. Four cases: what one exchange costs; whether
// that cost and the live memory stay the same from the 1,000th to the 100,000th exchange; how the
// throughput grows with host threads; and what a page costs that the heuristic engine reads whole,
// at 64 KiB and 1 MiB.
#include "bench/allocation_count.h"
#include "bench/bench_cases.h"
#include "bench/whole_request.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Exchanges made before the first figures, and before the second.
constexpr std::int64_t EarlyRequests = 1'000;
constexpr std::int64_t LateRequests = 100'000;
// Exchanges that each figure is the mean of.
constexpr std::int64_t SampleRequests = 100;
// The heap bytes in use may differ by a few blocks that the host's other threads hold at either
// moment; a leak of one block an exchange would add more than a megabyte between the two.
constexpr std::size_t HeapSlack = 16 * 1024;
// How far the late figures may be from the early ones.
constexpr double Tolerance = 0.05;
// Exchanges that each host thread makes in one iteration of the throughput case.
constexpr std::int64_t RequestsPerThread = 200;

// One fixture for every case, made on first use: the module's first loading is no exchange's.
wz::bench::WholeRequest& Fixture()
{
    static wz::bench::WholeRequest fixture;
    return fixture;
}

struct Figures
{
    double allocations = 0;
    double hostAllocations = 0;
    std::size_t liveBlocks = 0;
    std::size_t heapBytes = 0;
};

// The mean cost of SampleRequests exchanges, and the live blocks after them; false when one of
// them did not pass.
bool Measure(wz::bench::WholeRequest& fixture, Figures& figures)
{
    const std::uint32_t hostBefore = fixture.HostAllocations();
    bool passed = true;
    const std::uint64_t heap = wz::bench::AllocationsOf([&] {
        for (std::int64_t request = 0; request < SampleRequests; ++request) {
            passed = fixture.Run() && passed;
        }
    });
    const auto samples = static_cast<double>(SampleRequests);
    figures.allocations = static_cast<double>(heap) / samples;
    figures.hostAllocations = static_cast<double>(fixture.HostAllocations() - hostBefore) / samples;
    figures.liveBlocks = fixture.LiveBlocks();
    figures.heapBytes = wz::bench::HeapBytesInUse();
    return passed;
}

bool Within(double late, double early)
{
    return late <= early * (1 + Tolerance) && late >= early * (1 - Tolerance);
}

void WholeRequestOfACachedGoodUrl(benchmark::State& state)
{
    auto& fixture = Fixture();
    if (!fixture.Failure().empty()) {
        state.SkipWithError(fixture.Failure().c_str());
        return;
    }
    const std::size_t lookups = fixture.CloudLookups();
    Figures figures;
    if (!Measure(fixture, figures)) {
        state.SkipWithError("an exchange did not pass the page");
        return;
    }
    for ([[maybe_unused]] const auto& iteration : state) {
        benchmark::DoNotOptimize(fixture.Run());
    }
    if (fixture.CloudLookups() != lookups) {
        state.SkipWithError("an exchange asked the cloud");
        return;
    }
    state.counters["allocations"] = figures.allocations;
    state.counters["hostAllocations"] = figures.hostAllocations;
}

// Runs the exchanges up to the 1,000th and the 100,000th and compares the figures there; stops
// with an error when they differ by more than the tolerance or the live memory grew: the blocks of
// the host's allocator and drovan heap, or the bytes in use on the process heap beyond HeapSlack.
void WholeRequestFiguresStay(benchmark::State& state)
{
    auto& fixture = Fixture();
    if (!fixture.Failure().empty()) {
        state.SkipWithError(fixture.Failure().c_str());
        return;
    }
    Figures early;
    Figures late;
    bool passed = true;
    for ([[maybe_unused]] const auto& iteration : state) {
        for (std::int64_t request = SampleRequests; request < EarlyRequests; ++request) {
            passed = fixture.Run() && passed;
        }
        passed = Measure(fixture, early) && passed;
        for (std::int64_t request = EarlyRequests + SampleRequests; request < LateRequests; ++request) {
            passed = fixture.Run() && passed;
        }
        passed = Measure(fixture, late) && passed;
    }
    state.counters["allocationsEarly"] = early.allocations;
    state.counters["allocationsLate"] = late.allocations;
    state.counters["hostAllocationsEarly"] = early.hostAllocations;
    state.counters["hostAllocationsLate"] = late.hostAllocations;
    state.counters["liveBlocksEarly"] = static_cast<double>(early.liveBlocks);
    state.counters["liveBlocksLate"] = static_cast<double>(late.liveBlocks);
    state.counters["heapBytesEarly"] = static_cast<double>(early.heapBytes);
    state.counters["heapBytesLate"] = static_cast<double>(late.heapBytes);
    if (!passed) {
        state.SkipWithError("an exchange did not pass the page");
    } else if (!Within(late.allocations, early.allocations) || !Within(late.hostAllocations, early.hostAllocations)) {
        state.SkipWithError("the allocations of an exchange moved by more than 5 %");
    } else if (late.liveBlocks > early.liveBlocks || late.heapBytes > early.heapBytes + HeapSlack) {
        const std::string grew = "the live memory grew: blocks " + std::to_string(early.liveBlocks) + " -> " +
                                 std::to_string(late.liveBlocks) + ", bytes " + std::to_string(early.heapBytes) +
                                 " -> " + std::to_string(late.heapBytes);
        state.SkipWithError(grew.c_str());
    }
}

// The fixtures that the host threads of the throughput case use: the one of every case, or a host
// of its own for each thread.
enum class Hosts : std::uint8_t
{
    Shared,
    OnePerThread,
};

std::vector<wz::bench::WholeRequest*> FixturesFor(Hosts hosts, std::size_t threads)
{
    static std::vector<std::unique_ptr<wz::bench::WholeRequest>> own;
    std::vector<wz::bench::WholeRequest*> fixtures;
    for (std::size_t thread = 0; thread < threads; ++thread) {
        if (hosts == Hosts::Shared) {
            fixtures.push_back(&Fixture());
            continue;
        }
        if (own.size() <= thread) {
            own.push_back(std::make_unique<wz::bench::WholeRequest>());
        }
        fixtures.push_back(own[thread].get());
    }
    return fixtures;
}

// Exchanges per second on `threads` host threads, each making RequestsPerThread exchanges an
// iteration; `ratioToOneThread` compares with the run of the same hosts on one thread, which comes
// first.
void WholeRequestThroughput(benchmark::State& state, Hosts hosts)
{
    static std::map<Hosts, double> oneThread;
    const auto threads = static_cast<std::size_t>(state.range(0));
    const auto fixtures = FixturesFor(hosts, threads);
    for (const auto* fixture : fixtures) {
        if (!fixture->Failure().empty()) {
            state.SkipWithError(fixture->Failure().c_str());
            return;
        }
    }
    std::atomic<bool> passed{true};
    std::chrono::steady_clock::duration elapsed{};
    for ([[maybe_unused]] const auto& iteration : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        workers.reserve(threads);
        for (auto* fixture : fixtures) {
            workers.emplace_back([&passed, fixture] {
                for (std::int64_t request = 0; request < RequestsPerThread; ++request) {
                    if (!fixture->Run()) {
                        passed = false;
                    }
                }
            });
        }
        for (auto& worker : workers) {
            worker.join();
        }
        const auto time = std::chrono::steady_clock::now() - start;
        elapsed += time;
        state.SetIterationTime(std::chrono::duration<double>(time).count());
    }
    if (!passed) {
        state.SkipWithError("an exchange did not pass the page");
        return;
    }
    const double requests =
        static_cast<double>(state.iterations()) * static_cast<double>(threads) * static_cast<double>(RequestsPerThread);
    const double perSecond = requests / std::chrono::duration<double>(elapsed).count();
    if (threads == 1) {
        oneThread[hosts] = perSecond;
    }
    state.counters["requestsPerSecond"] = perSecond;
    if (const auto found = oneThread.find(hosts); found != oneThread.end()) {
        state.counters["ratioToOneThread"] = perSecond / found->second;
    }
}

// The throughput case on 1, 2 and 4 host threads, timed by the wall clock.
void OnThreads(benchmark::internal::Benchmark* throughput)
{
    throughput->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);
}

// One exchange of an engine page of `range(0)` bytes, for a URL that the cloud does not know, so
// that anti-phishing hands the whole body to the heuristic engine. `bytes_per_second` counts the
// page; `allocations` and `hostAllocations` are those of one exchange.
void WholeRequestOfAnEnginePage(benchmark::State& state)
{
    static std::map<std::size_t, std::unique_ptr<wz::bench::WholeRequest>> fixtures;
    const auto bytes = static_cast<std::size_t>(state.range(0));
    auto& made = fixtures[bytes];
    if (!made) {
        made = std::make_unique<wz::bench::WholeRequest>(wz::bench::EnginePageOf(bytes));
    }
    auto& fixture = *made;
    if (!fixture.Failure().empty()) {
        state.SkipWithError(fixture.Failure().c_str());
        return;
    }
    const std::size_t lookups = fixture.CloudLookups();
    const std::uint32_t hostBefore = fixture.HostAllocations();
    bool passed = true;
    const std::uint64_t heap = wz::bench::AllocationsOf([&] { passed = fixture.Run(); });
    const std::uint32_t hostAllocations = fixture.HostAllocations() - hostBefore;
    for ([[maybe_unused]] const auto& iteration : state) {
        passed = fixture.Run() && passed;
    }
    if (!passed) {
        state.SkipWithError("an exchange did not pass the page");
        return;
    }
    if (fixture.CloudLookups() != lookups) {
        state.SkipWithError("an exchange asked the cloud");
        return;
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.counters["allocations"] = static_cast<double>(heap);
    state.counters["hostAllocations"] = static_cast<double>(hostAllocations);
}

} // namespace

BENCHMARK(WholeRequestOfACachedGoodUrl);
BENCHMARK(WholeRequestOfAnEnginePage)
    ->Arg(static_cast<std::int64_t>(wz::bench::EnginePageSmall))
    ->Arg(static_cast<std::int64_t>(wz::bench::EnginePageLarge))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(WholeRequestFiguresStay)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WholeRequestThroughput, SharedHost, Hosts::Shared)->Apply(OnThreads);
BENCHMARK_CAPTURE(WholeRequestThroughput, HostPerThread, Hosts::OnePerThread)->Apply(OnThreads);
