// ParseUrl on URLs of 1, 2, 4 and 8 times a base length: time grows with the length and no
// allocation is made, since the parts point into the caller's text.
#include "bench/allocation_count.h"
#include "internal/oxa/network/url_syntax.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr std::int64_t BaseLength = 128;
constexpr int LengthFactor = 2;

// A URL with every part, its path and query grown to about `length` characters.
std::string UrlOfLength(std::size_t length)
{
    std::string url = "http://user:pw@www.example.org:8080/";
    const std::string query = "?q=1";
    const std::string fragment = "#top";
    while (url.size() + query.size() + fragment.size() < length) {
        url += "segment/";
    }
    return url + query + fragment;
}

void ParseUrlOfGrowingLength(benchmark::State& state)
{
    const auto url = UrlOfLength(static_cast<std::size_t>(state.range(0)));
    oxa::network::UrlComponents<char> parts;
    const auto parse = [&] {
        oxa::network::ParseUrl(url, parts);
        benchmark::DoNotOptimize(parts);
    };
    const auto allocations = wz::bench::OperatorNewCallsOf(parse);
    for ([[maybe_unused]] const auto& iteration : state) {
        parse();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["length"] = static_cast<double>(url.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(url.size()));
    state.SetComplexityN(static_cast<std::int64_t>(url.size()));
}

} // namespace

BENCHMARK(ParseUrlOfGrowingLength)
    ->RangeMultiplier(LengthFactor)
    ->Range(BaseLength, 8 * BaseLength)
    ->Complexity(benchmark::oN);
