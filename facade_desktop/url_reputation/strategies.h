// The strategies that an analyzer mode selects, each with the services of the statistics client
// that it needs. Every analyzer gets its own pair, shared by all its requests. Any thread.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "oxa/object.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <memory>

namespace wz::url_reputation::internal {

struct StrategyFlags
{
    bool useCache = false;
    bool useCloud = false;
};

// CacheOnly the cache, CloudOnly the cloud, CacheAndCloud both; any other value neither.
StrategyFlags FlagsOf(AnalyzerMode mode) noexcept;

// The client's cache, or a strategy that knows nothing. A locator without webnetstat::
// IUrlReputation throws its code as oxa::CheckResultFailedException.
std::shared_ptr<ICacheStrategy> CreateCacheStrategy(oxa::IServiceLocator* locator, StrategyFlags flags);
// The client's cloud, or a strategy that knows nothing. A locator without webnetstat::
// IWebNetStat2 throws oxa::GetInterfaceException.
std::shared_ptr<ICloudStrategy> CreateCloudStrategy(oxa::IServiceLocator* locator, StrategyFlags flags);

// Both strategies of `mode`, the cache's first: with both sides on, a missing cache fails before
// the cloud is looked up.
Strategies StrategiesFor(oxa::IServiceLocator* locator, AnalyzerMode mode);

} // namespace wz::url_reputation::internal
