// The real cloud road of the tests, as a host builds it: the stand-in host's URL-information
// service over a table of its own or the test's, answering on its own thread; the statistics
// client; and the reputation analyzer factory of the module. A test holds the answers back, lets
// them go and waits until none is left through `cloud`. Objects of the module that a test makes
// must go before it.
//
// A test program that includes it also uses facade_desktop_url_reputation and services_webnetstat,
// and defines WZ_HOST_DATA_PATH.
#pragma once

#include "app_core/environment.h"
#include "app_core/service_manager/storage_update.h"
#include "facade_desktop/url_reputation/cloud_analyzer_factories.h"
#include "host/core_services.h"
#include "host/data_tree_reader.h"
#include "host/environment.h"
#include "host/folder_data_storage.h"
#include "host/statistics_sender.h"
#include "host/unpacker.h"
#include "host/url_info_service.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "services/webnetstat/web_net_stat.h"
#include "storage/data_storage.h"
#include "storage/data_tree.h"
#include "webnetstat/web_net_stat.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace wz::test {

inline oxa::string16_t Wide(const std::string& text)
{
    return oxa::string16_t(std::u16string(text.begin(), text.end()).c_str());
}

// The cloud of the tests, answered by host name.
inline host::UrlInfoTable CloudTable()
{
    return {
        {"malware.example.com", pnx::qmr4urls::verdict::Bad, {}, false, true},
        {"cloud-malware.example.com", pnx::qmr4urls::verdict::Bad, {}, false, true},
        {"phishing.example.com", pnx::qmr4urls::verdict::Bad, {}, true, false},
        {"cloud-phishing.example.com", pnx::qmr4urls::verdict::Bad, {}, true, false},
        {"www.example.org", pnx::qmr4urls::verdict::Good, {}, false, false},
    };
}

struct CloudRoad
{
    host::UrlTextNormalizer normalizer;
    host::UrlNormalizationService urlNormalization;
    host::StatisticsSender statistics;
    host::UrlInfoService cloud;
    const oxa::objptr_t<app_core::IEnvironment> environment = host::CreateEnvironment({});
    const oxa::objptr_t<storage::IUnpacker> unpacker = host::CreateUnpacker();
    const oxa::objptr_t<storage::IDataTreeReader> treeReader = host::CreateDataTreeReader();
    host::CoreServices core;
    oxa::objptr_t<url_reputation::reputation::ICloudAnalyzerFactory> factory;

    // The cloud answers from `table`.
    explicit CloudRoad(host::UrlInfoTable table = CloudTable()) : cloud(std::move(table))
    {
        auto& locator = core.locator;
        locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        locator.Publish<app_core::IUrlNormalizationService>(&urlNormalization);
        statistics.PublishIn(locator);
        cloud.PublishIn(locator);
        locator.Publish<app_core::IEnvironment>(environment.Get());
        locator.Publish<storage::IUnpacker>(unpacker.Get());
        locator.Publish<storage::IDataTreeReader>(treeReader.Get());

        const auto client = oxa::CreateInstance<webnetstat::IWebNetStat2, webnetstat::WebNetStat>(&locator);
        const auto storage = host::CreateFolderDataStorage(std::filesystem::path(WZ_HOST_DATA_PATH) / "storage");
        EXPECT_EQ(oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(client.Get())
                      ->SetStorage(storage.Get()),
                  oxa::result::Ok);
        webnetstat::WebNetStatSettings settings;
        settings.qmrTimeoutMs = 10000;
        settings.configFile = u"webnetstat_zones.json";
        EXPECT_EQ(oxa::query_interface_cast<webnetstat::IWebNetStatConstruct>(client.Get())->Construct(&settings),
                  oxa::result::Ok);
        locator.Publish<webnetstat::IWebNetStat2>(client.Get());
        locator.Publish<webnetstat::IUrlReputation>(
            oxa::query_interface_cast<webnetstat::IUrlReputation>(client.Get()).Get());

        oxa::objptr_t<oxa::IObjectFactory> classFactory;
        EXPECT_EQ(url_reputation::GetObjectFactory(&locator, url_reputation::reputation::CloudAnalyzerFactoryClassId,
                                                   classFactory.Receive()),
                  oxa::result::Ok);
        factory = oxa::CreateInstance<url_reputation::reputation::ICloudAnalyzerFactory>(classFactory.Get(), &locator);
    }
    CloudRoad(const CloudRoad&) = delete;
    CloudRoad& operator=(const CloudRoad&) = delete;
    ~CloudRoad()
    {
        Settle();
    }

    // Lets every held lookup be answered, and returns once all are.
    void Settle()
    {
        cloud.Hold(false);
        cloud.WaitUntilIdle();
    }

    // Asks the cloud itself about `url`, so that its answer is in the cache from now on.
    void Prime(const std::string& url)
    {
        oxa::objptr_t<url_reputation::reputation::ICloudAnalyzer> analyzer;
        ASSERT_EQ(factory->CreateAnalyzer(url_reputation::AnalyzerMode::CloudOnly, analyzer.Receive()),
                  oxa::result::Ok);
        url_reputation::reputation::Response response;
        ASSERT_EQ(analyzer->Analyze(Wide(url), response), oxa::result::Ok);
    }

    // The texts of the records at `level`, in order.
    std::vector<std::string> Traces(std::uint32_t level) const
    {
        std::vector<std::string> texts;
        for (const auto& record : core.tracer.Records()) {
            if (record.level == level) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }
};

} // namespace wz::test
