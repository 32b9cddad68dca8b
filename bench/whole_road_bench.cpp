// The whole road (whole_road.h): every recorded request through each feature alone and through all
// of them at once, with cached cloud answers and tracing off. Three cases: what a request costs;
// how the requests per second grow from one host thread to four in one host; and whether the live
// memory stays flat over a million requests.
//
// With WZ_BENCH_QUICK set in the environment, as the test that runs every case once sets it, the
// road takes only its first QuickRequests requests and the memory case a thousandth of its count.
#include "bench/allocation_count.h"
#include "bench/whole_road.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t QuickRequests = 100;
constexpr std::size_t QuickDivisor = 1'000;
// Requests that each host thread makes in one iteration of the throughput case.
constexpr std::size_t RequestsPerThread = 500;
constexpr std::size_t FourThreads = 4;
// The memory case: its requests and how often it samples.
constexpr std::size_t MemoryRequests = 1'000'000;
constexpr std::size_t MemorySamples = 10;
constexpr double BytesPerKilobyte = 1024;

bool Quick()
{
    // NOLINTNEXTLINE(concurrency-mt-unsafe): nothing in the program changes its environment.
    static const bool Enabled = std::getenv("WZ_BENCH_QUICK") != nullptr;
    return Enabled;
}

// The road of `features`, made on first use and kept until another one is asked for: a road holds
// a whole host with the real filter lists.
const wz::bench::WholeRoad& RoadOf(const std::string& features)
{
    static std::string made;
    static std::unique_ptr<wz::bench::WholeRoad> road;
    if (!road || made != features) {
        road.reset();
        road = std::make_unique<wz::bench::WholeRoad>(features, Quick() ? QuickRequests : 0);
        made = features;
    }
    return *road;
}

// One pass over the road; false when a verdict differed from the first pass's.
bool Pass(const wz::bench::WholeRoad& road)
{
    bool passed = true;
    for (std::size_t request = 0; request < road.Requests(); ++request) {
        passed = road.Run(request) && passed;
    }
    return passed;
}

// The means over one pass: the process's heap allocations, the module's requests to the host's
// allocator, and the lookups that the cloud dropped.
struct PassFigures
{
    bool passed = false;
    double allocations = 0;
    double hostAllocations = 0;
    double cloudLookups = 0;
};

PassFigures PassFiguresOf(const wz::bench::WholeRoad& road)
{
    const std::size_t lookups = road.CloudLookups();
    const std::uint32_t hostBefore = road.HostAllocations();
    PassFigures figures;
    const std::uint64_t heap = wz::bench::AllocationsOf([&] { figures.passed = Pass(road); });
    const auto requests = static_cast<double>(road.Requests());
    figures.allocations = static_cast<double>(heap) / requests;
    figures.hostAllocations = static_cast<double>(road.HostAllocations() - hostBefore) / requests;
    figures.cloudLookups = static_cast<double>(road.CloudLookups() - lookups) / requests;
    return figures;
}

// One request an iteration, in the file's order, with the figures of one pass outside the timed
// loop.
void WholeRoadPerRequest(benchmark::State& state, const std::string& features)
{
    const auto& road = RoadOf(features);
    if (!road.Failure().empty()) {
        state.SkipWithError(road.Failure().c_str());
        return;
    }
    // The benchmark library calls a case several times: the pass runs once for each road.
    static std::map<std::string, PassFigures> measured;
    auto found = measured.find(features);
    if (found == measured.end()) {
        found = measured.emplace(features, PassFiguresOf(road)).first;
    }
    const PassFigures& figures = found->second;
    bool passed = figures.passed;
    std::size_t next = 0;
    for ([[maybe_unused]] const auto& iteration : state) {
        passed = road.Run(next++) && passed;
    }
    if (!passed) {
        state.SkipWithError("a request was not judged as in the first pass");
        return;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocations"] = figures.allocations;
    state.counters["hostAllocations"] = figures.hostAllocations;
    state.counters["cloudLookups"] = figures.cloudLookups;
    state.counters["requests"] = static_cast<double>(road.Requests());
    state.counters["blocked"] = static_cast<double>(road.Blocked());
}

// Requests per second of all features on `range(0)` threads of one host, each making
// RequestsPerThread requests an iteration from its own place in the file; `ratioToOneThread`
// divides by the one-thread run, which comes first.
void WholeRoadThroughput(benchmark::State& state)
{
    static double oneThread = 0;
    const auto& road = RoadOf({});
    if (!road.Failure().empty()) {
        state.SkipWithError(road.Failure().c_str());
        return;
    }
    const auto threads = static_cast<std::size_t>(state.range(0));
    std::atomic<bool> passed{true};
    std::chrono::steady_clock::duration elapsed{};
    std::size_t start = 0;
    for ([[maybe_unused]] const auto& iteration : state) {
        const auto begin = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        workers.reserve(threads);
        for (std::size_t thread = 0; thread < threads; ++thread) {
            const std::size_t first = start + thread * road.Requests() / threads;
            workers.emplace_back([&passed, &road, first] {
                for (std::size_t request = first; request < first + RequestsPerThread; ++request) {
                    if (!road.Run(request)) {
                        passed = false;
                    }
                }
            });
        }
        for (auto& worker : workers) {
            worker.join();
        }
        const auto time = std::chrono::steady_clock::now() - begin;
        elapsed += time;
        state.SetIterationTime(std::chrono::duration<double>(time).count());
        start += RequestsPerThread;
    }
    if (!passed) {
        state.SkipWithError("a request was not judged as in the first pass");
        return;
    }
    const double requests =
        static_cast<double>(state.iterations()) * static_cast<double>(threads) * static_cast<double>(RequestsPerThread);
    const double perSecond = requests / std::chrono::duration<double>(elapsed).count();
    if (threads == 1) {
        oneThread = perSecond;
    }
    state.counters["requestsPerSecond"] = perSecond;
    if (oneThread > 0) {
        state.counters["ratioToOneThread"] = perSecond / oneThread;
    }
}

// A million requests of all features on one thread, in the file's order round and round; after
// every tenth of them the host allocator's and the drovan heap's live blocks and the process's
// resident memory, as counters `liveBlocks@N` and `residentKiB@N`. Stops with an error when the
// last sample holds more live blocks than the first.
void WholeRoadMemoryFlat(benchmark::State& state)
{
    const auto& road = RoadOf({});
    if (!road.Failure().empty()) {
        state.SkipWithError(road.Failure().c_str());
        return;
    }
    const std::size_t total = Quick() ? MemoryRequests / QuickDivisor : MemoryRequests;
    const std::size_t step = total / MemorySamples;
    bool passed = true;
    std::size_t firstLive = 0;
    std::size_t lastLive = 0;
    for ([[maybe_unused]] const auto& iteration : state) {
        for (std::size_t request = 0; request < total;) {
            passed = road.Run(request) && passed;
            if (++request % step != 0) {
                continue;
            }
            const std::string at = std::to_string(request);
            lastLive = road.LiveBlocks();
            firstLive = request == step ? lastLive : firstLive;
            state.counters["liveBlocks@" + at] = static_cast<double>(lastLive);
            state.counters["residentKiB@" + at] = static_cast<double>(wz::bench::ResidentBytes()) / BytesPerKilobyte;
        }
    }
    if (!passed) {
        state.SkipWithError("a request was not judged as in the first pass");
    } else if (lastLive > firstLive) {
        state.SkipWithError("the live blocks grew");
    }
}

} // namespace

BENCHMARK_CAPTURE(WholeRoadPerRequest, all, std::string());
BENCHMARK_CAPTURE(WholeRoadPerRequest, anti_malware, std::string("anti-malware"));
BENCHMARK_CAPTURE(WholeRoadPerRequest, anti_phishing, std::string("anti-phishing"));
BENCHMARK_CAPTURE(WholeRoadPerRequest, anti_banner, std::string("anti-banner"));
BENCHMARK_CAPTURE(WholeRoadPerRequest, site_blocker, std::string("site-blocker"));
BENCHMARK_CAPTURE(WholeRoadPerRequest, harmful, std::string("harmful"));
BENCHMARK_CAPTURE(WholeRoadPerRequest, adware, std::string("adware"));
BENCHMARK_CAPTURE(WholeRoadPerRequest, arenix, std::string("arenix"));
BENCHMARK_CAPTURE(WholeRoadPerRequest, dnt, std::string("dnt"));
BENCHMARK(WholeRoadThroughput)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(static_cast<std::int64_t>(FourThreads))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WholeRoadMemoryFlat)->Iterations(1)->Unit(benchmark::kSecond);
