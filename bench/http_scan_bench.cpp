// The Content-Type cracker and the meta-charset scan on the inputs that made the regular
// expressions they replaced give up, on pages whose tags close so that the scan reads their
// contents, and on ten times each input: one pass each, so ten times the input costs about ten
// times the time. `allocations` counts the heap allocations of one scan.
#include "bench/allocation_count.h"
#include "bench/bench_cases.h"
#include "facade_desktop/common/http/content_type_cracker.h"
#include "facade_desktop/common/http/meta_charset.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void CrackContentTypeWithBlankRun(benchmark::State& state)
{
    const auto value = wz::bench::ContentTypeWithBlanks(static_cast<std::size_t>(state.range(0)));
    const wz::http::ContentTypeCracker cracker;
    const auto crack = [&] { benchmark::DoNotOptimize(cracker.Crack(value)); };
    const auto allocations = wz::bench::AllocationsOf(crack);
    for ([[maybe_unused]] const auto& iteration : state) {
        crack();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["length"] = static_cast<double>(value.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(value.size()));
}

void ScanForMetaCharset(benchmark::State& state, const std::string& text)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the scan takes bytes.
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto scan = [&] { benchmark::DoNotOptimize(wz::http::extract_meta_charset(begin, begin + text.size())); };
    const auto allocations = wz::bench::AllocationsOf(scan);
    for ([[maybe_unused]] const auto& iteration : state) {
        scan();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["length"] = static_cast<double>(text.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void MetaCharsetOfRepeatedOpenings(benchmark::State& state)
{
    ScanForMetaCharset(state, wz::bench::MetaOpenings(static_cast<std::size_t>(state.range(0))));
}

void MetaCharsetOfOneTagOfKeys(benchmark::State& state)
{
    ScanForMetaCharset(state, wz::bench::MetaTagOfKeys(static_cast<std::size_t>(state.range(0))));
}

void MetaCharsetOfClosedTags(benchmark::State& state)
{
    ScanForMetaCharset(state, wz::bench::ClosedMetaTags(static_cast<std::size_t>(state.range(0))));
}

} // namespace

BENCHMARK(CrackContentTypeWithBlankRun)
    ->Arg(wz::bench::ContentTypeBlankRun)
    ->Arg(wz::bench::Scaled(wz::bench::ContentTypeBlankRun));
BENCHMARK(MetaCharsetOfRepeatedOpenings)
    ->Arg(wz::bench::MetaOpeningCount)
    ->Arg(wz::bench::Scaled(wz::bench::MetaOpeningCount))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MetaCharsetOfOneTagOfKeys)
    ->Arg(wz::bench::MetaKeyCount)
    ->Arg(wz::bench::Scaled(wz::bench::MetaKeyCount))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MetaCharsetOfClosedTags)
    ->Arg(wz::bench::MetaTagCount)
    ->Arg(wz::bench::Scaled(wz::bench::MetaTagCount))
    ->Unit(benchmark::kMicrosecond);
