// wz_instructions CASE SIZE REPEATS: runs one case of wz_bench REPEATS times with callgrind
// collecting, and nothing else, so that instructions.sh can read the instructions per operation
// where the machine has no hardware counters. CASE is "url" (ParseUrl of a URL of about SIZE
// characters), "appends" (SIZE appends to a framework string), "wildcard" (WildcardMatch of the
// mask *a*a*a*a*b against SIZE characters 'a'), "content_type" (the Content-Type cracker on
// "text/html", SIZE spaces and "; x=y"), "meta" (the meta-charset scan of SIZE times "<meta "),
// "meta_keys" (of "<meta ", SIZE times "charset=" and ">") or "meta_tags" (of SIZE times
// "<meta a>"), or "cloud_hit" (a cache hit through the synchronous reputation analyzer: SIZE 0 with
// the three known zones and no lookup pending, a larger SIZE with that many zones and that many
// lookups pending at the cloud), or "whole_request" (one exchange for a clean URL with a cached
// good answer through the module's filters, after SIZE exchanges that are not counted), or
// "engine_page" (one exchange of a page of SIZE bytes, in pieces of 16 KiB, for a URL that the cloud
// does not know, whose body anti-phishing hands to the heuristic engine whole), or
// "anti_banner_analyze" (the URL analyzer's verdict, with the partner list on, on one recorded
// request, REPEATS of them in the file's order, with every SIZE-th line of the filter lists loaded)
// or "anti_banner_load" (the rules provider factory's load of every SIZE-th line of both lists, the
// host's normalization left out of the count), or "categorization_lookup" (a URL lookup of the
// categorizer facade over the local engine and the cloud cache, the cache warm, through a facade
// whose category filter holds SIZE IDs, at least 3), or "web_site_control_chunk" (one OnData of a
// chunk of SIZE bytes, at least 26, through the harmful-site monitor's web site control response
// filter while the cloud's answer is pending, so that it holds the response), or "whole_road" or
// "whole_road:FEATURES" (REPEATS passes over the first SIZE recorded requests, 0 for all of them,
// through every feature or those of the comma-separated list, after the pass that fills the cloud's
// cache, which also warms it; it prints the requests of a pass, those blocked and the cloud
// lookups that a pass still makes, which the cloud answers on its own thread). Each case starts
// callgrind's instrumentation just before its first operation, so that it may run with
// --instr-atstart=no. Or CASE is one of bench/growth_cases.h, "growth_..." (one parse of that
// case's worst input with SIZE repeats of its growing piece). Outside callgrind it just runs. A
// case whose data is missing answers 77.
#include "app_core/url_text_normalizer.h"
#include "bench/allocation_count.h"
#include "bench/anti_banner_workload.h"
#include "bench/bench_cases.h"
#include "bench/categorization_lookup.h"
#include "bench/cloud_cache_hit.h"
#include "bench/growth_cases.h"
#include "bench/web_site_control_chunk.h"
#include "bench/whole_request.h"
#include "bench/whole_road.h"
#include "facade_desktop/common/http/content_type_cracker.h"
#include "facade_desktop/common/http/meta_charset.h"
#include "host/host_object.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/network/url_syntax.h"
#include "oxa/result.h"
#include "services/url_processing/masks/url_mask.h"

#include <valgrind/callgrind.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

// A number of at least `least`, and nothing else.
bool ParseCount(const char* text, std::int64_t& value, std::int64_t least)
{
    const char* end = text + std::string_view(text).size();
    const auto [last, error] = std::from_chars(text, end, value);
    return error == std::errc{} && last == end && value >= least;
}

// Whether callgrind is collecting now.
bool g_collecting = false;

// Runs `operation` once outside the count, so that lazy symbol binding and first-touch work do not
// count, unless the set-up has run it already (`warm`), then `repeats` times with callgrind
// collecting.
template <class Operation>
void Count(std::int64_t repeats, Operation&& operation, bool warm = false)
{
    // Callgrind may run with --instr-atstart=no, so that the set-up runs at nearly native speed.
    CALLGRIND_START_INSTRUMENTATION;
    if (!warm) {
        operation();
    }
    CALLGRIND_TOGGLE_COLLECT;
    g_collecting = true;
    for (std::int64_t index = 0; index < repeats; ++index) {
        operation();
    }
    g_collecting = false;
    CALLGRIND_TOGGLE_COLLECT;
}

// The host's URL text normalizer with its own work left out of the count: collection pauses for
// each call.
class UncountedNormalizer final : public wz::host::HostObject<app_core::IUrlTextNormalizer>
{
public:
    oxa::result_t Normalize(const oxa::string8_t& url, const std::uint32_t* mode,
                            oxa::string8_t* normalized) noexcept override
    {
        const Pause pause;
        return m_host.Normalize(url, mode, normalized);
    }
    oxa::result_t NormalizeDomain(const oxa::string8_t& domain, const oxa::string16_t& wildcards,
                                  const std::uint32_t* mode, oxa::string8_t* normalized) noexcept override
    {
        const Pause pause;
        return m_host.NormalizeDomain(domain, wildcards, mode, normalized);
    }

private:
    struct Pause
    {
        Pause() noexcept
        {
            if (g_collecting) {
                CALLGRIND_TOGGLE_COLLECT;
            }
        }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
        ~Pause()
        {
            if (g_collecting) {
                CALLGRIND_TOGGLE_COLLECT;
            }
        }
    };

    wz::host::UrlTextNormalizer m_host;
};

constexpr int UsageError = 2;
// A case of size 0 has its own meaning (cloud_hit: nothing pending); a count needs one repeat.
constexpr std::int64_t LeastSize = 0;
constexpr std::int64_t LeastRepeats = 1;
// The category filter holds at least the URL's own three categories.
constexpr std::int64_t CategorizationFilterLeast = 3;
// A set-up that ran the operation already, so that it is warm.
constexpr bool Warm = true;
// The whole road through every feature, or through those that follow the colon.
constexpr std::string_view WholeRoadCase = "whole_road";
constexpr std::string_view WholeRoadPrefix = "whole_road:";
// The program name, the case, the size and the repeats.
constexpr std::size_t ArgumentCount = 4;

// A fixture whose data is missing says so with this prefix; the program then answers SkipStatus,
// which CTest counts as a skip.
constexpr std::string_view SkippedPrefix = "skipped:";
constexpr int SkipStatus = 77;

int StatusOf(const std::string& failure)
{
    return failure.starts_with(SkippedPrefix) ? SkipStatus : 1;
}

void PrintUsage()
{
    std::fputs("usage: wz_instructions "
               "url|appends|wildcard|content_type|meta|meta_keys|meta_tags|cloud_hit|whole_request|engine_page|"
               "anti_banner_analyze|anti_banner_load|categorization_lookup|web_site_control_chunk|whole_road[:FEATURES]"
               "|growth_... SIZE "
               "REPEATS\n",
               stderr);
}

// The page of a meta-charset case, or none when `which` names no such case.
std::optional<std::string> MetaPage(std::string_view which, std::size_t size)
{
    if (which == "meta") {
        return wz::bench::MetaOpenings(size);
    }
    if (which == "meta_keys") {
        return wz::bench::MetaTagOfKeys(size);
    }
    if (which == "meta_tags") {
        return wz::bench::ClosedMetaTags(size);
    }
    return std::nullopt;
}

int Run(std::span<char*> arguments)
{
    std::int64_t size = 0;
    std::int64_t repeats = 0;
    if (arguments.size() != ArgumentCount || !ParseCount(arguments[2], size, LeastSize) ||
        !ParseCount(arguments[3], repeats, LeastRepeats)) {
        PrintUsage();
        return UsageError;
    }
    const std::string_view which = arguments[1];
    if (which == "url") {
        const auto url = wz::bench::UrlOfLength(static_cast<std::size_t>(size));
        oxa::network::UrlComponents<char> parts;
        Count(repeats, [&] {
            oxa::network::ParseUrl(url, parts);
            benchmark::DoNotOptimize(parts);
        });
        std::printf("length=%zu\n", url.size());
        return 0;
    }
    if (which == "appends") {
        wz::bench::CountingAllocator allocator;
        const oxa::Allocator<char> memory(&allocator);
        Count(repeats, [&] {
            const auto text = wz::bench::Appended(size, memory);
            benchmark::DoNotOptimize(text.data());
        });
        std::printf("length=%zu\n", static_cast<std::size_t>(size) * wz::bench::AppendPiece.size());
        return 0;
    }
    if (which == "wildcard") {
        const auto run = wz::bench::RunOfA(static_cast<std::size_t>(size));
        Count(repeats, [&] {
            benchmark::DoNotOptimize(wz::services::url_processing::WildcardMatch(run, wz::bench::StarredMask, false));
        });
        std::printf("length=%zu\n", run.size());
        return 0;
    }
    if (which == "content_type") {
        const auto value = wz::bench::ContentTypeWithBlanks(static_cast<std::size_t>(size));
        const wz::http::ContentTypeCracker cracker;
        Count(repeats, [&] { benchmark::DoNotOptimize(cracker.Crack(value)); });
        std::printf("length=%zu\n", value.size());
        return 0;
    }
    if (const auto page = MetaPage(which, static_cast<std::size_t>(size))) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the scan takes bytes.
        const auto* begin = reinterpret_cast<const std::uint8_t*>(page->data());
        Count(repeats, [&] { benchmark::DoNotOptimize(wz::http::extract_meta_charset(begin, begin + page->size())); });
        std::printf("length=%zu\n", page->size());
        return 0;
    }
    if (which == "cloud_hit") {
        const wz::bench::CloudHitSetting setting = wz::bench::CloudHitSettingOf(static_cast<std::size_t>(size));
        wz::bench::CloudCacheHit fixture(setting);
        if (!fixture.Failure().empty()) {
            std::fprintf(stderr, "wz_instructions: cloud_hit: %s\n", fixture.Failure().c_str());
            return 1;
        }
        Count(repeats, [&] { benchmark::DoNotOptimize(fixture.Hit()); });
        std::printf("zones=%zu pending=%zu\n", setting.zones, setting.pending);
        return 0;
    }
    if (which == "whole_request" || which == "engine_page") {
        const bool enginePage = which == "engine_page";
        if (enginePage && static_cast<std::size_t>(size) < wz::bench::EnginePageFrame) {
            PrintUsage();
            return UsageError;
        }
        wz::bench::WholeRequest fixture(enginePage ? wz::bench::EnginePageOf(static_cast<std::size_t>(size))
                                                   : wz::bench::CachedGoodUrl());
        if (!fixture.Failure().empty()) {
            std::fprintf(stderr, "wz_instructions: %s: %s\n", arguments[1], fixture.Failure().c_str());
            return 1;
        }
        bool passed = true;
        for (std::int64_t request = 0; !enginePage && request < size; ++request) {
            passed = fixture.Run() && passed;
        }
        const std::size_t lookups = fixture.CloudLookups();
        Count(repeats, [&] { passed = fixture.Run() && passed; });
        if (!passed || fixture.CloudLookups() != lookups) {
            std::fprintf(stderr, "wz_instructions: %s: an exchange did not pass the page, or asked the cloud\n",
                         arguments[1]);
            return 1;
        }
        if (enginePage) {
            std::printf("length=%zu\n", fixture.PageBytes());
        } else {
            std::printf("requests=%lld\n", static_cast<long long>(size));
        }
        return 0;
    }
    if (which == "anti_banner_analyze" || which == "anti_banner_load") {
        if (size < 1) {
            PrintUsage();
            return UsageError;
        }
        UncountedNormalizer normalizer;
        wz::bench::AntiBannerWorkload fixture(static_cast<std::size_t>(size), &normalizer);
        if (!fixture.Failure().empty()) {
            std::fprintf(stderr, "wz_instructions: %s: %s\n", arguments[1], fixture.Failure().c_str());
            return StatusOf(fixture.Failure());
        }
        if (which == "anti_banner_load") {
            bool loaded = true;
            Count(repeats, [&] { loaded = oxa::Succeeded(fixture.Load()) && loaded; });
            if (!loaded) {
                std::fputs("wz_instructions: anti_banner_load: the lists did not load again\n", stderr);
                return 1;
            }
            std::printf("lines=%zu retained=%zu\n", fixture.Lines(), fixture.RetainedBytes());
            return 0;
        }
        std::size_t next = 0;
        std::size_t blocked = 0;
        Count(repeats, [&] {
            blocked += fixture.Analyze(next) == wz::anti_banner::UrlVerdict::FoundInBlackList ? 1 : 0;
            next = (next + 1) % fixture.Requests();
        });
        std::printf("requests=%zu blocked=%zu\n", fixture.Requests(), blocked);
        return 0;
    }
    if (which == "categorization_lookup") {
        if (size < CategorizationFilterLeast) {
            PrintUsage();
            return UsageError;
        }
        wz::bench::CategorizationLookup fixture(static_cast<std::size_t>(size));
        if (!fixture.Failure().empty()) {
            std::fprintf(stderr, "wz_instructions: categorization_lookup: %s\n", fixture.Failure().c_str());
            return 1;
        }
        const std::size_t lookups = fixture.CloudLookups();
        bool passed = true;
        Count(repeats, [&] { passed = oxa::Succeeded(fixture.Lookup()) && passed; });
        if (!passed || !fixture.VerdictIsExpected() || fixture.CloudLookups() != lookups) {
            std::fputs("wz_instructions: categorization_lookup: a lookup failed, did not give the merged verdict, or "
                       "asked the cloud\n",
                       stderr);
            return 1;
        }
        std::printf("filter=%zu\n", fixture.FilterSize());
        return 0;
    }
    if (which == "web_site_control_chunk") {
        if (static_cast<std::size_t>(size) < wz::bench::EnginePageFrame) {
            PrintUsage();
            return UsageError;
        }
        wz::bench::WebSiteControlChunk fixture(static_cast<std::size_t>(size));
        if (!fixture.Failure().empty()) {
            std::fprintf(stderr, "wz_instructions: web_site_control_chunk: %s\n", fixture.Failure().c_str());
            return 1;
        }
        bool passed = true;
        Count(repeats, [&] { passed = oxa::Succeeded(fixture.Feed()) && passed; });
        if (!passed || !fixture.End()) {
            std::fputs("wz_instructions: web_site_control_chunk: OnData failed, or the response did not pass whole at "
                       "its end\n",
                       stderr);
            return 1;
        }
        std::printf("length=%zu\n", fixture.ChunkBytes());
        return 0;
    }
    if (which == WholeRoadCase || which.starts_with(WholeRoadPrefix)) {
        const std::string features(which.substr(std::min(which.size(), WholeRoadPrefix.size())));
        const wz::bench::WholeRoad road(features, static_cast<std::size_t>(size));
        if (!road.Failure().empty()) {
            std::fprintf(stderr, "wz_instructions: %s: %s\n", arguments[1], road.Failure().c_str());
            return StatusOf(road.Failure());
        }
        const std::size_t lookups = road.CloudLookups();
        std::size_t otherwise = 0;
        Count(
            repeats,
            [&] {
                for (std::size_t request = 0; request < road.Requests(); ++request) {
                    otherwise += road.Run(request) ? 0 : 1;
                }
            },
            Warm);
        if (otherwise != 0) {
            std::fprintf(stderr, "wz_instructions: %s: %zu requests judged otherwise than in the first pass\n",
                         arguments[1], otherwise);
            return 1;
        }
        std::printf("requests=%zu blocked=%zu lookups=%zu\n", road.Requests(), road.Blocked(),
                    (road.CloudLookups() - lookups) / static_cast<std::size_t>(repeats));
        return 0;
    }
    if (const auto growth = wz::bench::MakeGrowthCase(which, static_cast<std::size_t>(size))) {
        bool expected = true;
        Count(repeats, [&] { expected = growth->Run() && expected; });
        if (!expected) {
            std::fprintf(stderr, "wz_instructions: %s: a parse did not give the answer its input was made for\n",
                         arguments[1]);
            return 1;
        }
        std::printf("length=%zu\n", growth->Length());
        return 0;
    }
    PrintUsage();
    return UsageError;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(std::span(argv, static_cast<std::size_t>(argc)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "wz_instructions: %s\n", error.what());
        return 1;
    }
}
