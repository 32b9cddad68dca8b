// The host of the statistics client's tests: the stand-in host's core services, URL normalizers,
// statistics sender, cloud URL-information service (over a table of its own), environment,
// unpacker and tree reader, a folder of zone files of the test's own, and the component, created
// through the locator as the host creates it.
#pragma once

#include "app_core/environment.h"
#include "app_core/service_manager/storage_update.h"
#include "app_core/service_manager/update_delegate.h"
#include "host/core_services.h"
#include "host/data_tree_reader.h"
#include "host/environment.h"
#include "host/folder_data_storage.h"
#include "host/host_object.h"
#include "host/statistics_sender.h"
#include "host/tracer.h"
#include "host/unpacker.h"
#include "host/url_info_service.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/objptr.h"
#include "oxa/serialization.h"
#include "services/webnetstat/records/record_descriptors.h"
#include "services/webnetstat/web_net_stat.h"
#include "storage/data_storage.h"
#include "storage/data_tree.h"
#include "webnetstat/url_info_records.h"
#include "webnetstat/web_net_stat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace wz::tests {

namespace fs = std::filesystem;

// One answer item as the tests compare it.
struct Item
{
    std::string url;
    std::uint32_t color = webnetstat::rating_color::NotSet;
    std::vector<std::uint32_t> categories;
    bool malware = false;
    bool phishing = false;

    friend bool operator==(const Item&, const Item&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const Item& item)
    {
        stream << "{" << item.url << ", colour " << item.color << ", categories";
        for (const std::uint32_t category : item.categories) {
            stream << " " << category;
        }
        return stream << (item.malware ? ", malware" : "") << (item.phishing ? ", phishing" : "") << "}";
    }
};

inline Item ItemOf(const webnetstat::WebNetStatURLInfo& info)
{
    return {std::string(info.url.view()), info.rate.color,
            std::vector<std::uint32_t>(info.category.categories.begin(), info.category.categories.end()),
            info.treats.isMalware, info.treats.isPhishing};
}

// The texts of `records`, in order.
inline std::vector<std::string> Texts(const std::vector<host::TraceRecord>& records)
{
    std::vector<std::string> texts;
    texts.reserve(records.size());
    for (const host::TraceRecord& record : records) {
        texts.push_back(record.text);
    }
    return texts;
}

// What a URL without cloud data gets: a local one, or one whose lookup failed.
inline Item NoData(std::string url)
{
    return {std::move(url), webnetstat::rating_color::NoData, {}, false, false};
}

struct Response
{
    std::uint64_t context = 0;
    std::vector<Item> items;
};

// A notify that keeps each response it hears; any thread.
class ResponseProbe final : public host::HostObject<webnetstat::IWebNetStatResponseNotify>
{
public:
    oxa::result_t OnResponse(const oxa::SerObjHolder* response) noexcept override
    {
        Response heard;
        const bool wellFormed = response != nullptr && response->Object() != nullptr &&
                                response->Descriptor() == oxa::ser::DescriptorOf<webnetstat::WebNetStatURLsResponse>();
        if (wellFormed) {
            const auto& record = *static_cast<const webnetstat::WebNetStatURLsResponse*>(response->Object());
            heard.context = record.context.context;
            for (const auto& info : record.items) {
                heard.items.push_back(ItemOf(info));
            }
        }
        const std::lock_guard lock(m_mutex);
        m_malformed += wellFormed ? 0 : 1;
        m_responses.push_back(std::move(heard));
        return oxa::result::Ok;
    }

    std::vector<Response> Responses() const
    {
        const std::lock_guard lock(m_mutex);
        return m_responses;
    }
    std::size_t Count() const
    {
        const std::lock_guard lock(m_mutex);
        return m_responses.size();
    }
    std::size_t Malformed() const
    {
        const std::lock_guard lock(m_mutex);
        return m_malformed;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Response> m_responses;
    std::size_t m_malformed = 0;
};

// The cloud of the tests: two bad names and a good one with categories; every other name gets
// verdict 0.
inline host::UrlInfoTable CloudTable()
{
    return {
        {"malware.example.com", pnx::qmr4urls::verdict::Bad, {}, false, true},
        {"phishing.example.com", pnx::qmr4urls::verdict::Bad, {}, true, false},
        {"www.example.org", pnx::qmr4urls::verdict::Good, {5, 12}, false, false},
    };
}

inline Item Malware(std::string url)
{
    return {std::move(url), webnetstat::rating_color::Bad, {}, true, false};
}
inline Item GoodOrg(std::string url)
{
    return {std::move(url), webnetstat::rating_color::Good, {5, 12}, false, false};
}

// The zone configuration in the stand-in tree reader's form.
inline std::string ZoneFile(const std::vector<std::string>& zones)
{
    std::string children;
    for (const std::string& zone : zones) {
        children += std::string(children.empty() ? "" : ",") + R"({"tag": "key", "children": [)" +
                    R"({"tag": "tSTRING", "attributes": {"name": "Name"}, "value": ")" + zone + R"("}]})";
    }
    return R"({"tag": "configuration", "children": [{"tag": "key", "attributes": {"name": "WebNetStat"},)"
           R"( "children": [{"tag": "key", "attributes": {"name": "Zones"}, "children": [)" +
           children + "]}]}]}";
}

inline const std::vector<std::string>& KnownZones()
{
    static const std::vector<std::string> Zones{"com", "net", "org"};
    return Zones;
}

// A folder of the running test's own, removed at the end.
class TestFolder
{
public:
    TestFolder()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        static std::atomic<int> made{0};
        std::string name =
            std::string("webnetstat_") + test->test_suite_name() + "_" + test->name() + "_" + std::to_string(made++);
        std::replace(name.begin(), name.end(), '/', '_');
        m_root = fs::path(::testing::TempDir()) / name;
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    const fs::path& Root() const noexcept
    {
        return m_root;
    }
    // Writes `content` to the file `name` of the folder `folder` below the root.
    fs::path Write(const std::string& folder, const std::string& name, const std::string& content) const
    {
        fs::create_directories(m_root / folder);
        const fs::path path = m_root / folder / name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        return path;
    }

private:
    fs::path m_root;
};

inline oxa::string16_t Wide(const fs::path& path)
{
    const std::u16string text = path.u16string();
    return oxa::string16_t(text.data(), static_cast<oxa::string16_t::size_type>(text.size()));
}

struct Lookup
{
    oxa::result_t code = oxa::result::Ok;
    // Nothing when the holder is empty.
    std::vector<Item> items;
};

// The name of the zone file, on the file road under the folder that %ZONES% names.
inline constexpr const char* ZoneFileName = "webnetstat_zones.json";
inline constexpr const char16_t* ZoneFileSetting = u"%ZONES%/webnetstat_zones.json";
inline constexpr const char* FileRoadFolder = "files";
inline constexpr std::uint32_t QmrTimeoutMs = 500;

struct WebNetStatHost
{
    TestFolder folder;
    // Published in the locator, so declared before it.
    host::UrlTextNormalizer normalizer;
    host::UrlNormalizationService urlNormalization;
    host::StatisticsSender statistics;
    host::UrlInfoService cloud{CloudTable()};
    const oxa::objptr_t<app_core::IEnvironment> environment =
        host::CreateEnvironment({{u"ZONES", (folder.Root() / FileRoadFolder).u16string()}});
    const oxa::objptr_t<storage::IUnpacker> unpacker = host::CreateUnpacker();
    const oxa::objptr_t<storage::IDataTreeReader> treeReader = host::CreateDataTreeReader();
    host::CoreServices core;
    oxa::objptr_t<webnetstat::IWebNetStat2> component;

    WebNetStatHost()
    {
        core.locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        core.locator.Publish<app_core::IUrlNormalizationService>(&urlNormalization);
        statistics.PublishIn(core.locator);
        cloud.PublishIn(core.locator);
        core.locator.Publish<app_core::IEnvironment>(environment.Get());
        core.locator.Publish<storage::IUnpacker>(unpacker.Get());
        core.locator.Publish<storage::IDataTreeReader>(treeReader.Get());
        Create();
    }
    WebNetStatHost(const WebNetStatHost&) = delete;
    WebNetStatHost& operator=(const WebNetStatHost&) = delete;
    ~WebNetStatHost()
    {
        // The service's thread may still answer lookups of a test that did not wait for them.
        cloud.Hold(false);
        cloud.WaitUntilIdle();
    }

    // A new component in place of the one held.
    void Create()
    {
        component = oxa::CreateInstance<webnetstat::IWebNetStat2, webnetstat::WebNetStat>(&core.locator);
    }

    template <class I>
    oxa::objptr_t<I> As() const
    {
        return oxa::query_interface_cast<I>(component.Get());
    }

    // Construct with the zone file of the file road, written with `zones`.
    oxa::result_t Construct(const std::vector<std::string>& zones = KnownZones())
    {
        WriteFileRoad(ZoneFile(zones));
        return Construct(ZoneFileSetting);
    }
    oxa::result_t Construct(const char16_t* configFile, std::uint32_t timeoutMs = QmrTimeoutMs)
    {
        webnetstat::WebNetStatSettings settings;
        settings.qmrTimeoutMs = timeoutMs;
        settings.configFile = configFile;
        return As<webnetstat::IWebNetStatConstruct>()->Construct(&settings);
    }
    fs::path WriteFileRoad(const std::string& content) const
    {
        return folder.Write(FileRoadFolder, ZoneFileName, content);
    }
    // A storage whose root holds the zone file `content`; each call makes a new one.
    oxa::objptr_t<storage::IDataStorage> ZoneStorage(const std::string& content)
    {
        const std::string name = "storage" + std::to_string(m_storages++);
        folder.Write(name, ZoneFileName, content);
        return host::CreateFolderDataStorage(folder.Root() / name);
    }

    // Each lookup answers into `response`, empty unless the caller gives one that holds a record.
    Lookup GetUrlsInfo(const std::string& url, bool fromCache = false, const std::string& parentUrl = {},
                       oxa::SerObjHolder response = {})
    {
        webnetstat::WebNetStatURLRequest request;
        request.url = oxa::string8_t(url);
        request.parentUrl = oxa::string8_t(parentUrl);
        const oxa::SerObjHolder requestHolder = Hold(request);
        const oxa::result_t code = fromCache ? component->GetUrlsInfoFromCache(&requestHolder, &response)
                                             : component->GetUrlsInfo(&requestHolder, &response);
        return {code, ItemsOf(response)};
    }
    Lookup GetUrlInfo(const std::string& url, oxa::SerObjHolder info = {})
    {
        const oxa::result_t code = As<webnetstat::IUrlReputation>()->GetUrlInfo(oxa::string8_t(url), &info);
        return {code, ItemsOf(info)};
    }
    // A holder of a record that no lookup answers, so that a lookup that empties it or leaves it
    // alone shows.
    oxa::SerObjHolder Stale()
    {
        return Hold(StaleAnswer());
    }
    static webnetstat::WebNetStatURLInfo StaleAnswer()
    {
        webnetstat::WebNetStatURLInfo stale;
        stale.url = "stale";
        stale.rate.color = webnetstat::rating_color::Good;
        return stale;
    }

    oxa::result_t Post(const std::vector<std::string>& urls, webnetstat::IWebNetStatResponseNotify* notify,
                       const std::string& parentUrl = {})
    {
        return Post(*component, urls, notify, parentUrl);
    }
    // The same to `to`, a component of this host that the caller holds.
    oxa::result_t Post(webnetstat::IWebNetStat2& to, const std::vector<std::string>& urls,
                       webnetstat::IWebNetStatResponseNotify* notify, const std::string& parentUrl = {})
    {
        webnetstat::WebNetStatURLsRequest request;
        request.parentUrl = oxa::string8_t(parentUrl);
        for (const std::string& url : urls) {
            request.urls.push_back(oxa::string8_t(url));
        }
        const oxa::SerObjHolder holder = Hold(request);
        return to.Post(&holder, notify);
    }
    template <class Record>
    oxa::result_t PostRecord(const Record& record, webnetstat::IWebNetStatResponseNotify* notify = nullptr)
    {
        const oxa::SerObjHolder holder = Hold(record);
        return component->Post(&holder, notify);
    }

    template <class Record>
    oxa::SerObjHolder Hold(const Record& record)
    {
        oxa::SerObjHolder holder;
        holder.CopyFrom(&record, oxa::ser::DescriptorOf<Record>(), &core.allocator);
        return holder;
    }

    // The records since the last call at `level` (every level when 0).
    std::vector<host::TraceRecord> TakeRecords(std::uint32_t level = 0)
    {
        const auto records = core.tracer.Records();
        std::vector<host::TraceRecord> taken;
        for (auto record = records.begin() + static_cast<std::ptrdiff_t>(m_taken); record != records.end(); ++record) {
            if (level == 0 || record->level == level) {
                taken.push_back(*record);
            }
        }
        m_taken = records.size();
        return taken;
    }

private:
    static std::vector<Item> ItemsOf(const oxa::SerObjHolder& holder)
    {
        if (holder.Object() == nullptr) {
            return {};
        }
        EXPECT_EQ(holder.Descriptor(), oxa::ser::DescriptorOf<webnetstat::WebNetStatURLInfo>());
        return {ItemOf(*static_cast<const webnetstat::WebNetStatURLInfo*>(holder.Object()))};
    }

    int m_storages = 0;
    std::size_t m_taken = 0;
};

} // namespace wz::tests
