/*
 * Builds the analyzers in the constructor and afterwards only picks among them by mode. One
 * factory from the locator makes a synchronous analyzer that reads the cache and an asynchronous
 * one that may go on to the cloud. The full and the cache-only variant come from the same creator
 * and share the cache analyzer and the normalizer; they differ only in the asynchronous half they
 * are given.
 */
#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer_provider.h"

#include "facade_desktop/anti_phishing_facade/cloud/made_object.h"
#include "internal/oxa/object_client.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <utility>

namespace wz::anti_phishing_facade {
namespace {

namespace reputation = url_reputation::reputation;
using internal::Made;
using url_reputation::AnalyzerMode;

} // namespace

PnxUrlAnalyzerProvider::PnxUrlAnalyzerProvider(oxa::IServiceLocator* locator)
{
    m_none = internal::CreatePnxUrlAnalyzerDummy(locator);

    const auto factory = Made<reputation::ICloudAnalyzerFactory>(
        [&](oxa::objptr_t<reputation::ICloudAnalyzerFactory>& out) {
            return locator->GetService(reputation::ICloudAnalyzerFactory::Iid, 0, out.ReceiveObject());
        },
        u"Can't get wz::url_reputation::reputation::ICloudAnalyzerFactory");
    auto cache = Made<reputation::ICloudAnalyzer>(
        [&](oxa::objptr_t<reputation::ICloudAnalyzer>& out) {
            return factory->CreateAnalyzer(AnalyzerMode::CacheOnly, out.Receive());
        },
        u"Can't create sync cloud analyzer (cache only)");
    auto cloud = Made<reputation::ICloudAnalyzerAsync>(
        [&](oxa::objptr_t<reputation::ICloudAnalyzerAsync>& out) {
            return factory->CreateAsyncAnalyzer(AnalyzerMode::CacheAndCloud, out.Receive());
        },
        u"Can't create async cloud analyzer (cache+cloud)");

    // Stands in for `cloud` in the cache-only variant: its cache lookups work as in the full one,
    // while its requests end without an answer.
    auto noCloud = internal::CreateCloudAnalyzerAsyncDummy();
    const auto normalizer = oxa::GetInterface<app_core::IUrlTextNormalizer>(locator);
    // `cache` is copied here because the next line still needs it and moves it. If the two lines
    // changed places as they stand, the full variant would get a moved-from pointer.
    m_full = internal::CreatePnxUrlAnalyzer(locator, cache, std::move(cloud), normalizer);
    m_cacheOnly = internal::CreatePnxUrlAnalyzer(locator, std::move(cache), std::move(noCloud), normalizer);
}

oxa::objptr_t<internal::IPnxUrlAnalyzer> PnxUrlAnalyzerProvider::ForMode(std::uint32_t mode) const
{
    // A number that names no mode matches no case and leaves the switch, so 5 gives m_full, 6
    // gives m_cacheOnly and 99 gives m_none.
    switch (static_cast<ProtectionMode>(mode)) {
    case ProtectionMode::DatabaseCloud:
    case ProtectionMode::DatabaseCloudHeuristic:
    case ProtectionMode::CloudOnly:
        return m_full;
    case ProtectionMode::CloudCacheOnly:
    case ProtectionMode::DatabaseCloudCache:
        return m_cacheOnly;
    case ProtectionMode::Database:
    case ProtectionMode::DatabaseHeuristic:
        break;
    }
    return m_none;
}

} // namespace wz::anti_phishing_facade
