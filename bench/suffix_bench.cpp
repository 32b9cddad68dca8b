// The primary domain of each host of the recorded requests, through the public-suffix service's
// interface with tracing off, beside libpsl's psl_registrable_domain on the same list. One
// iteration takes every host once; items are hosts.
//
// The set-up checks that both give the same answers, with libpsl's null (the host is a public
// suffix itself) read as the host. Hosts that end in a dot are left out of that check: libpsl
// takes the dot for an empty last label, while the host's converter drops it from the service's
// keys. Any other difference is printed and stops the case. Without the requests file the cases
// are skipped with a line that says so.
#include "bench/allocation_count.h"
#include "host/core_services.h"
#include "host/folder_data_storage.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/network/url_syntax.h"
#include "internal/oxa/object_client.h"
#include "oxa/string.h"
#include "services/domain_public_suffix/domain_public_suffix.h"

#include <benchmark/benchmark.h>

#ifdef WZ_BENCH_LIBPSL
#include <libpsl.h>
#endif

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char FieldSeparator = '\t';
constexpr char TrailingDot = '.';
constexpr std::size_t MismatchesShown = 20;

struct Host
{
    std::string utf8;
    oxa::string16_t wide;
};

// The host of each request, in the file's order; empty when the file cannot be read.
std::vector<Host> ReadRequestHosts()
{
    std::ifstream requests(WZ_REQUESTS_TSV);
    std::vector<Host> hosts;
    for (std::string line; std::getline(requests, line);) {
        const std::string url = line.substr(0, line.find(FieldSeparator));
        oxa::network::UrlComponents<char> parts;
        try {
            oxa::network::ParseUrl(url, parts);
        } catch (const oxa::network::UrlSyntaxError&) {
            continue;
        }
        if (parts.host.Empty()) {
            continue;
        }
        std::string host(parts.host.View());
        hosts.push_back({host, wz::helpers::text::ToUtf16(oxa::string8_t(host))});
    }
    return hosts;
}

// The service with the host's list, as the host creates and feeds it.
struct SuffixService
{
    wz::host::UrlTextNormalizer converter;
    wz::host::CoreServices core;
    oxa::objptr_t<wz::IPrimaryDomainGetter> getter;
    bool loaded = false;

    SuffixService()
    {
        core.tracer.TraceUpTo(0);
        core.locator.Publish<app_core::IUrlTextNormalizer>(&converter);
        getter = oxa::CreateInstance<wz::IPrimaryDomainGetter, wz::DomainPublicSuffix>(&core.locator);
        const auto storage = wz::host::CreateFolderDataStorage(WZ_HOST_STORAGE_DIR);
        loaded = oxa::Succeeded(oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(getter.Get())
                                    ->SetStorage(storage.Get()));
    }

    std::string PrimaryDomain(const Host& host) const
    {
        oxa::string16_t primary;
        if (oxa::Failed(getter->GetPrimaryDomain(host.wide, &primary))) {
            return "(failed)";
        }
        return std::string(wz::helpers::text::ToUtf8(primary).view());
    }
};

struct Workload
{
    std::vector<Host> hosts = ReadRequestHosts();
    SuffixService service;
};

const Workload& TheWorkload()
{
    static const Workload Loaded;
    return Loaded;
}

// Whether the workload can be measured; otherwise the case is skipped with the reason.
bool Ready(benchmark::State& state, const Workload& workload)
{
    if (workload.hosts.empty()) {
        state.SkipWithError("skipped: the requests file " WZ_REQUESTS_TSV " is missing or holds no host");
        return false;
    }
    if (!workload.service.loaded) {
        state.SkipWithError("the host's list " WZ_HOST_STORAGE_DIR "/dps0001.txt does not load");
        return false;
    }
    return true;
}

// Times `pass`, which takes every host of the workload once, and counts the allocations of one
// pass outside the timed loop.
template <class Pass>
void TimePasses(benchmark::State& state, const Workload& workload, const Pass& pass)
{
    const auto allocations = wz::bench::AllocationsOf(pass);
    for ([[maybe_unused]] const auto& iteration : state) {
        pass();
    }
    const auto hosts = static_cast<std::int64_t>(workload.hosts.size());
    state.SetItemsProcessed(state.iterations() * hosts);
    state.counters["hosts"] = static_cast<double>(hosts);
    state.counters["allocationsPerHost"] = static_cast<double>(allocations) / static_cast<double>(hosts);
}

void PrimaryDomainOfRequestHosts(benchmark::State& state)
{
    const Workload& workload = TheWorkload();
    if (!Ready(state, workload)) {
        return;
    }
    wz::IPrimaryDomainGetter& getter = *workload.service.getter;
    oxa::string16_t primary;
    const auto pass = [&] {
        for (const Host& host : workload.hosts) {
            getter.GetPrimaryDomain(host.wide, &primary);
            benchmark::DoNotOptimize(primary);
        }
    };
    TimePasses(state, workload, pass);
}

BENCHMARK(PrimaryDomainOfRequestHosts)->Unit(benchmark::kMillisecond);

#ifdef WZ_BENCH_LIBPSL

struct PslFree
{
    void operator()(psl_ctx_t* psl) const noexcept
    {
        psl_free(psl);
    }
};

std::string RegistrableDomain(const psl_ctx_t* psl, const Host& host)
{
    const char* domain = psl_registrable_domain(psl, host.utf8.c_str());
    return domain == nullptr ? host.utf8 : std::string(domain);
}

// The hosts whose answers differ, but for those that end in a dot.
std::size_t CountMismatches(const Workload& workload, const psl_ctx_t* psl)
{
    std::size_t mismatches = 0;
    for (const Host& host : workload.hosts) {
        if (host.utf8.ends_with(TrailingDot)) {
            continue;
        }
        const std::string module = workload.service.PrimaryDomain(host);
        const std::string library = RegistrableDomain(psl, host);
        if (module == library) {
            continue;
        }
        if (++mismatches <= MismatchesShown) {
            std::fprintf(stderr, "public suffix mismatch: %s gives %s, libpsl %s\n", host.utf8.c_str(), module.c_str(),
                         library.c_str());
        }
    }
    return mismatches;
}

void LibpslRegistrableDomainOfRequestHosts(benchmark::State& state)
{
    const Workload& workload = TheWorkload();
    if (!Ready(state, workload)) {
        return;
    }
    const std::unique_ptr<psl_ctx_t, PslFree> psl(psl_load_file(WZ_PUBLIC_SUFFIX_LIST));
    if (!psl) {
        state.SkipWithError("libpsl cannot load " WZ_PUBLIC_SUFFIX_LIST);
        return;
    }
    if (const auto mismatches = CountMismatches(workload, psl.get()); mismatches != 0) {
        const std::string message = std::to_string(mismatches) + " hosts get another answer from libpsl";
        state.SkipWithError(message.c_str());
        return;
    }
    const auto pass = [&] {
        for (const Host& host : workload.hosts) {
            benchmark::DoNotOptimize(psl_registrable_domain(psl.get(), host.utf8.c_str()));
        }
    };
    TimePasses(state, workload, pass);
}

BENCHMARK(LibpslRegistrableDomainOfRequestHosts)->Unit(benchmark::kMillisecond);

#endif

} // namespace
