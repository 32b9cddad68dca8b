#include "host/shared_feature_services.h"

#include "app_core/service_manager/storage_update.h"
#include "host/folder_data_storage.h"
#include "host/module_offering.h"
#include "host/module_services.h"
#include "host/response_pages.h"
#include "oxa/objptr.h"
#include "webnetstat/web_net_stat.h"
#include "wz/anti_banner_facade/response_provider.h"
#include "wz/anti_malware/response_provider.h"
#include "wz/response_provider/response_provider.h"

#include <cstdint>

namespace wz::host {
namespace {

// The statistics client's configuration file, in the data folder's storage/.
constexpr const char16_t* ZoneFileName = u"webnetstat_zones.json";
// How long the statistics client waits for a synchronous cloud lookup.
constexpr std::uint32_t CloudLookupTimeoutMs = 1000;

bool OfferStatisticsClient(Offering& offering, ServiceLocator& locator, const std::filesystem::path& dataFolder)
{
    oxa::objptr_t<webnetstat::IWebNetStat2> client;
    oxa::objptr_t<app_core::service_manager::IStorageObjectState> storageState;
    oxa::objptr_t<webnetstat::IWebNetStatConstruct> construct;
    oxa::objptr_t<webnetstat::IUrlReputation> reputation;
    if (!offering.Create("statistics client", webnetstat::WebNetStatClassId, client) ||
        !offering.Query("statistics client", *client, storageState) ||
        !offering.Query("statistics client", *client, construct) ||
        !offering.Query("statistics client", *client, reputation)) {
        return false;
    }
    const auto storage = CreateFolderDataStorage(dataFolder / StorageFolderName);
    webnetstat::WebNetStatSettings settings;
    settings.qmrTimeoutMs = CloudLookupTimeoutMs;
    settings.configFile = ZoneFileName;
    if (!offering.Succeeded("statistics client", "its storage", storageState->SetStorage(storage.Get())) ||
        !offering.Succeeded("statistics client", "its settings", construct->Construct(&settings))) {
        return false;
    }
    locator.Publish<webnetstat::IWebNetStat>(client.Get(), webnetstat::WebNetStatClassId);
    locator.Publish<webnetstat::IWebNetStat2>(client.Get(), webnetstat::WebNetStatClassId);
    locator.Publish<webnetstat::IUrlReputation>(reputation.Get(), webnetstat::WebNetStatClassId);
    return true;
}

bool OfferResponsePages(Offering& offering, ServiceLocator& locator, const std::filesystem::path& dataFolder)
{
    using wz::response_provider::ResponseProviderClassId;
    oxa::objptr_t<wz::response_provider::IConstruct> pages;
    oxa::objptr_t<wz::anti_malware::IResponseServiceProvider> antiMalwarePages;
    oxa::objptr_t<wz::anti_banner_facade::IResponseServiceProvider> antiBannerStubs;
    if (!offering.Create("response provider", ResponseProviderClassId, pages) ||
        !offering.Query("response provider", *pages, antiMalwarePages) ||
        !offering.Query("response provider", *pages, antiBannerStubs)) {
        return false;
    }
    const auto settings = ResponsePageSettings(dataFolder);
    if (!offering.Succeeded("response provider", "its settings", pages->Construct(&settings))) {
        return false;
    }
    locator.Publish(antiMalwarePages.Get(), ResponseProviderClassId);
    locator.Publish(antiBannerStubs.Get(), ResponseProviderClassId);
    return true;
}

} // namespace

oxa::result_t OfferSharedFeatureServices(const Module& module, ServiceLocator& locator,
                                         const std::filesystem::path& dataFolder, std::string& reason)
{
    Offering offering(module, locator, reason);
    if (!OfferStatisticsClient(offering, locator, dataFolder) || !OfferResponsePages(offering, locator, dataFolder)) {
        return offering.Code();
    }
    return oxa::result::Ok;
}

} // namespace wz::host
