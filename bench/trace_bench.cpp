// A trace record at a level that is off costs one tracer call and no allocation; at a level that
// is on, the record is asked for, filled in place and committed, still without an allocation.
#include "bench/allocation_count.h"
#include "internal/oxa/record_stream.h"
#include "oxa/string.h"
#include "oxa/tracer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

// A tracer with the levels up to `highest` on. A record is one fixed buffer, large enough for
// these traces, so that the tracer itself allocates nothing.
class CountingTracer final : public oxa::ITracer
{
public:
    explicit CountingTracer(std::uint32_t highest) noexcept : m_highest(highest)
    {}

    std::uint32_t AddRef() noexcept override
    {
        return 1;
    }
    std::uint32_t Release() noexcept override
    {
        return 1;
    }
    oxa::result_t QueryInterface(oxa::iid_t /*iid*/, void** out) noexcept override
    {
        *out = nullptr;
        return oxa::result::NoInterface;
    }
    oxa::result_t GetRecord(std::uint32_t level, char** buffer, std::uint32_t size) noexcept override
    {
        ++m_calls;
        if (level > m_highest || size > m_record.size()) {
            return oxa::result::False;
        }
        *buffer = m_record.data();
        return oxa::result::Ok;
    }
    oxa::result_t Commit(char* buffer, std::uint32_t length) noexcept override
    {
        ++m_calls;
        benchmark::DoNotOptimize(buffer);
        benchmark::DoNotOptimize(length);
        return oxa::result::Ok;
    }

    std::uint64_t Calls() const noexcept
    {
        return m_calls;
    }

private:
    static constexpr std::size_t RecordSize = 4096;

    std::uint32_t m_highest;
    std::uint64_t m_calls = 0;
    std::array<char, RecordSize> m_record{};
};

void Trace(benchmark::State& state, std::uint32_t highestLevel)
{
    CountingTracer tracer(highestLevel);
    const oxa::string8_t url("http://www.example.org/a/b?q=1");
    const std::uint32_t count = 42;
    const auto trace = [&] {
        oxa::tracer::Trace(&tracer, oxa::trace_level::Verbose, "wz::bench::Trace", " url = ", url, ", count = ", count,
                           ", code = ", oxa::tracer::Code{oxa::result::NotFound});
    };
    const auto allocations = wz::bench::AllocationsOf(trace);
    const auto tracerCalls = tracer.Calls();
    for ([[maybe_unused]] const auto& iteration : state) {
        trace();
    }
    state.counters["tracerCalls"] = static_cast<double>(tracerCalls);
    state.counters["allocations"] = static_cast<double>(allocations);
}

void TraceAtALevelThatIsOff(benchmark::State& state)
{
    Trace(state, oxa::trace_level::Error);
}

void TraceAtALevelThatIsOn(benchmark::State& state)
{
    Trace(state, oxa::trace_level::Verbose);
}

} // namespace

BENCHMARK(TraceAtALevelThatIsOff);
BENCHMARK(TraceAtALevelThatIsOn);
