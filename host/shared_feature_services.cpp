/*
 * Creates the module's shared objects in four steps that work through one Offering: each step
 * makes its objects, sets up those that need it and only then publishes them in the locator. The
 * steps run in sequence and stop at the first failure, whose code the Offering keeps for the
 * caller. The statistics client comes first because the cloud analyzers work over it. Its storage
 * cycle travels back through a local pointer, so the caller receives it only when all four steps
 * have succeeded.
 */
#include "host/shared_feature_services.h"

#include "app_core/service_manager/storage_update.h"
#include "host/module_offering.h"
#include "host/module_services.h"
#include "host/response_pages.h"
#include "oxa/objptr.h"
#include "webnetstat/web_net_stat.h"
#include "wz/anti_banner_facade/response_provider.h"
#include "wz/anti_malware/response_provider.h"
#include "wz/anti_phishing/response_provider.h"
#include "wz/arenix/response_provider.h"
#include "wz/harmful/response_provider.h"
#include "wz/http/missed_http_detect.h"
#include "wz/response_provider/response_provider.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/web_site_control/response_provider.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace wz::host {
namespace {

namespace url_reputation = wz::url_reputation;

// The statistics client's configuration file, in the data folder's storage/.
constexpr const char16_t* ZoneFileName = u"webnetstat_zones.json";
// How long the statistics client waits for a synchronous cloud lookup.
constexpr std::uint32_t CloudLookupTimeoutMs = 1000;

// The three typed cloud analyzer factories, over the statistics client.
bool OfferCloudAnalyzers(Offering& offering, ServiceLocator& locator)
{
    oxa::objptr_t<url_reputation::reputation::ICloudAnalyzerFactory> reputationFactory;
    oxa::objptr_t<url_reputation::wcc::ICloudAnalyzerFactory> categoryFactory;
    oxa::objptr_t<url_reputation::aggregated_info::ICloudAnalyzerFactory> aggregatedFactory;
    // The first failure ends the chain, and publishing waits until all three exist, so a failure
    // here leaves none of them in the locator.
    if (!offering.Create("reputation analyzer factory", url_reputation::reputation::CloudAnalyzerFactoryClassId,
                         reputationFactory) ||
        !offering.Create("category analyzer factory", url_reputation::wcc::CloudAnalyzerFactoryClassId,
                         categoryFactory) ||
        !offering.Create("aggregated-information analyzer factory",
                         url_reputation::aggregated_info::CloudAnalyzerFactoryClassId, aggregatedFactory)) {
        return false;
    }
    locator.Publish(reputationFactory.Get(), url_reputation::reputation::CloudAnalyzerFactoryClassId);
    locator.Publish(categoryFactory.Get(), url_reputation::wcc::CloudAnalyzerFactoryClassId);
    locator.Publish(aggregatedFactory.Get(), url_reputation::aggregated_info::CloudAnalyzerFactoryClassId);
    return true;
}

// The factory is created under one interface and set up through a second one of the same object.
// It is published last, so nobody can fetch it from the locator before it has its settings.
bool OfferMissedDetects(Offering& offering, ServiceLocator& locator)
{
    oxa::objptr_t<wz::http::IHttpMissedDetectDispatcherFactory> dispatchers;
    oxa::objptr_t<wz::http::IMissedHttpDetectDispatcherFactoryConstruct> construct;
    if (!offering.Create("missed-detect dispatcher factory", wz::http::MissedHttpDetectDispatcherFactoryClassId,
                         dispatchers) ||
        !offering.Query("missed-detect dispatcher factory", *dispatchers, construct)) {
        return false;
    }
    // The browser's content blocker of the host blocks what the pipeline let through.
    const bool useRealBlocker = true;
    if (!offering.Succeeded("missed-detect dispatcher factory", "its settings",
                            construct->Construct(&useRealBlocker))) {
        return false;
    }
    locator.Publish(dispatchers.Get(), wz::http::MissedHttpDetectDispatcherFactoryClassId);
    return true;
}

bool OfferStatisticsClient(Offering& offering, ServiceLocator& locator, const std::filesystem::path& dataFolder,
                           std::unique_ptr<StorageUpdates>& zoneList)
{
    oxa::objptr_t<webnetstat::IWebNetStat2> client;
    oxa::objptr_t<app_core::service_manager::IStorageObjectState> storageState;
    oxa::objptr_t<app_core::service_manager::IStorageUpdateDelegate> storageUpdates;
    oxa::objptr_t<webnetstat::IWebNetStatConstruct> construct;
    oxa::objptr_t<webnetstat::IUrlReputation> reputation;
    // One object seen through five interfaces. All of them must be there before anything is
    // attached or published, so a client that lacks one changes nothing in the locator.
    if (!offering.Create("statistics client", webnetstat::WebNetStatClassId, client) ||
        !offering.Query("statistics client", *client, storageState) ||
        !offering.Query("statistics client", *client, storageUpdates) ||
        !offering.Query("statistics client", *client, construct) ||
        !offering.Query("statistics client", *client, reputation)) {
        return false;
    }
    // The storage cycle works through two of the client's interfaces. It stays in a local pointer
    // until the client is published, so each early return destroys it and leaves `zoneList` alone.
    auto zones = std::make_unique<StorageUpdates>(*storageState, *storageUpdates);
    webnetstat::WebNetStatSettings settings;
    settings.qmrTimeoutMs = CloudLookupTimeoutMs;
    settings.configFile = ZoneFileName;
    // The storage is attached before the settings are given, since they name a file that lives in
    // it.
    if (!offering.Succeeded("statistics client", "its storage", zones->Attach(dataFolder / StorageFolderName)) ||
        !offering.Succeeded("statistics client", "its settings", construct->Construct(&settings))) {
        return false;
    }
    // The template argument chooses the interface under which the client is published; left out,
    // client.Get() would make the first two lines publish IWebNetStat2 twice. The three entries
    // share a class ID, so a caller picks among them by interface.
    locator.Publish<webnetstat::IWebNetStat>(client.Get(), webnetstat::WebNetStatClassId);
    locator.Publish<webnetstat::IWebNetStat2>(client.Get(), webnetstat::WebNetStatClassId);
    locator.Publish<webnetstat::IUrlReputation>(reputation.Get(), webnetstat::WebNetStatClassId);
    zoneList = std::move(zones);
    return true;
}

bool OfferResponsePages(Offering& offering, ServiceLocator& locator, const std::filesystem::path& dataFolder)
{
    using wz::response_provider::ResponseProviderClassId;
    oxa::objptr_t<wz::response_provider::IConstruct> pages;
    oxa::objptr_t<wz::anti_malware::IResponseServiceProvider> antiMalwarePages;
    oxa::objptr_t<wz::anti_banner_facade::IResponseServiceProvider> antiBannerStubs;
    oxa::objptr_t<wz::anti_phishing::IResponseServiceProvider> antiPhishingPages;
    oxa::objptr_t<wz::harmful::IResponseServiceProvider> harmfulPages;
    oxa::objptr_t<wz::arenix::IResponseServiceProvider> arenixPages;
    oxa::objptr_t<wz::web_site_control::IResponseServiceProvider> webSiteControlPages;
    // A single object stands behind all the page interfaces. They have the same name in different
    // namespaces but are distinct types, so each needs a query of its own, and one that is missing
    // fails the whole step.
    if (!offering.Create("response provider", ResponseProviderClassId, pages) ||
        !offering.Query("response provider", *pages, antiMalwarePages) ||
        !offering.Query("response provider", *pages, antiBannerStubs) ||
        !offering.Query("response provider", *pages, antiPhishingPages) ||
        !offering.Query("response provider", *pages, harmfulPages) ||
        !offering.Query("response provider", *pages, arenixPages) ||
        !offering.Query("response provider", *pages, webSiteControlPages)) {
        return false;
    }
    const auto settings = ResponsePageSettings(dataFolder);
    // The settings are given once and serve all six interfaces, as these belong to one object.
    // Nothing is published until they have been accepted.
    if (!offering.Succeeded("response provider", "its settings", pages->Construct(&settings))) {
        return false;
    }
    // All six entries have the same class ID; the interface type of each pointer tells them apart.
    locator.Publish(antiMalwarePages.Get(), ResponseProviderClassId);
    locator.Publish(antiBannerStubs.Get(), ResponseProviderClassId);
    locator.Publish(antiPhishingPages.Get(), ResponseProviderClassId);
    locator.Publish(harmfulPages.Get(), ResponseProviderClassId);
    locator.Publish(arenixPages.Get(), ResponseProviderClassId);
    locator.Publish(webSiteControlPages.Get(), ResponseProviderClassId);
    return true;
}

} // namespace

oxa::result_t OfferSharedFeatureServices(const Module& module, ServiceLocator& locator,
                                         const std::filesystem::path& dataFolder,
                                         std::unique_ptr<StorageUpdates>& zoneList, std::string& reason)
{
    // Every step reports into this one object, so after a step answers false, Code() is the code
    // of the step that ended the chain below.
    Offering offering(module, locator, reason);
    std::unique_ptr<StorageUpdates> zones;
    if (!OfferStatisticsClient(offering, locator, dataFolder, zones) ||
        !OfferResponsePages(offering, locator, dataFolder) || !OfferCloudAnalyzers(offering, locator) ||
        !OfferMissedDetects(offering, locator)) {
        return offering.Code();
    }
    // Passed on only here, so a failure in a later step, such as the missed-detect factory,
    // destroys the storage cycle with the local pointer instead of handing it out.
    zoneList = std::move(zones);
    return oxa::result::Ok;
}

} // namespace wz::host
