#include "facade_desktop/url_reputation/strategies.h"

#include "facade_desktop/url_reputation/null_strategies.h"
#include "facade_desktop/url_reputation/webnetstat_cache.h"
#include "facade_desktop/url_reputation/webnetstat_cloud.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "webnetstat/web_net_stat.h"

#include <utility>

namespace wz::url_reputation::internal {
namespace {

oxa::objptr_t<webnetstat::IUrlReputation> GetUrlReputation(oxa::IServiceLocator* locator)
{
    oxa::objptr_t<webnetstat::IUrlReputation> reputation;
    const oxa::result_t found = locator->GetService(webnetstat::IUrlReputation::Iid, 0, reputation.ReceiveObject());
    if (oxa::Failed(found)) {
        // A failed lookup hands out no reference, whatever it left in the pointer.
        reputation.Detach();
    }
    oxa::CheckResult(found);
    if (!reputation) {
        oxa::CheckResult(oxa::result::NotFound);
    }
    return reputation;
}

} // namespace

StrategyFlags FlagsOf(AnalyzerMode mode) noexcept
{
    switch (mode) {
    case AnalyzerMode::CacheOnly:
        return {.useCache = true, .useCloud = false};
    case AnalyzerMode::CloudOnly:
        return {.useCache = false, .useCloud = true};
    case AnalyzerMode::CacheAndCloud:
        return {.useCache = true, .useCloud = true};
    }
    return {};
}

std::shared_ptr<ICacheStrategy> CreateCacheStrategy(oxa::IServiceLocator* locator, StrategyFlags flags)
{
    if (!flags.useCache) {
        return std::make_shared<NoCacheStrategy>(locator);
    }
    return std::make_shared<WebnetstatCache>(locator, GetUrlReputation(locator));
}

std::shared_ptr<ICloudStrategy> CreateCloudStrategy(oxa::IServiceLocator* locator, StrategyFlags flags)
{
    if (!flags.useCloud) {
        return std::make_shared<NoCloudStrategy>(locator);
    }
    return std::make_shared<WebnetstatCloud>(locator, oxa::GetInterface<webnetstat::IWebNetStat2>(locator));
}

Strategies StrategiesFor(oxa::IServiceLocator* locator, AnalyzerMode mode)
{
    const StrategyFlags flags = FlagsOf(mode);
    Strategies strategies;
    strategies.cache = CreateCacheStrategy(locator, flags);
    strategies.cloud = CreateCloudStrategy(locator, flags);
    return strategies;
}

} // namespace wz::url_reputation::internal
