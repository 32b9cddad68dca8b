// The statistics client's registry of lookups under way, when the cloud holds many of them: each
// iteration registers `lookups` callbacks, one notify each, then answers half of them newest
// first (each callback takes itself out) and cancels the other half oldest first. The time of one
// registration with its answer or cancel stays flat as the lookups grow; a registry searched from
// its oldest pair would grow with them.
#include "host/core_services.h"
#include "host/host_object.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"
#include "services/webnetstat/qmr_callback_manager.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using pnx::qmr4urls::IUrlInfoAsyncCallback;

class HeldLookup final : public wz::host::HostObject<IUrlInfoAsyncCallback>
{
public:
    oxa::result_t HandleResult(oxa::result_t /*result*/, const pnx::qmr4urls::UrlInfos& /*answers*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

void LookupsUnderWay(benchmark::State& state)
{
    const auto lookups = static_cast<std::size_t>(state.range(0));
    wz::host::CoreServices core;
    const auto manager =
        oxa::CreateInstance<webnetstat::ICallbackManager, webnetstat::QmrCallbackManager>(&core.locator);
    const auto remover = oxa::query_interface_cast<webnetstat::ICallbackRemover>(manager.Get());
    std::vector<HeldLookup> callbacks(lookups);
    // Stands for the notify objects, used only for their addresses.
    const std::vector<char> notifies(lookups);
    for ([[maybe_unused]] const auto& iteration : state) {
        for (std::size_t index = 0; index != lookups; ++index) {
            benchmark::DoNotOptimize(manager->Register(&notifies[index], &callbacks[index]));
        }
        for (std::size_t index = lookups; index-- != lookups / 2;) {
            benchmark::DoNotOptimize(remover->Remove(&callbacks[index]));
        }
        for (std::size_t index = 0; index != lookups / 2; ++index) {
            oxa::objptr_t<IUrlInfoAsyncCallback> taken;
            benchmark::DoNotOptimize(manager->Take(&notifies[index], taken.Receive()));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lookups));
}

} // namespace

BENCHMARK(LookupsUnderWay)->ArgName("lookups")->RangeMultiplier(8)->Range(64, 32768);
