// Stored data that is cut short or garbled, through every feature at once: the module's lists
// (filter lists, partner list, public-suffix list), the statistics client's zone configuration,
// the heuristic engine's database and the block-page templates, each through a table of
// mutations, at the start and, for what an update can bring, through a storage update; and the
// counters that the statistics components persist. No mutation crashes or leaks. An empty list
// fails its load with 0x80000069, which stops the start, while a zone configuration that does not
// load leaves the client without local zones; counters that cannot be read fail their component's
// creation, and with it the start. An update that fails its verification leaves the data in
// force, so that the sample traffic is judged as before it.
#include "app_core/service_manager/storage_update.h"
#include "host/module.h"
#include "host/stand_in_host.h"
#include "host/storage_updates.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/sample_traffic.h"
#include "tests/support/test_folder.h"
#include "webnetstat/web_net_stat.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/anti_banner/rules_provider_factory.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using wz::host::StandInHost;
using wz::testing::RightSampleVerdicts;
using wz::testing::SampleTraffic;
using wz::testing::SampleVerdicts;

// A file of the sample data folder, and how an update brings it: through the storage cycle of the
// component that owns it, or through the host's storage subscription of the storage that holds it.
struct StoredFile
{
    const char* name;
    const char* path; // below the data folder
    oxa::iid_t componentIid = 0;
    oxa::clsid_t componentClassId = 0;
    // Whether a file with nothing left in it fails its load with 0x80000069.
    bool emptyIsCorrupt = false;
    const char16_t* subscribedStorage = nullptr;
};

// What an update can bring.
const StoredFile UpdatedFiles[] = {
    {"FilterList", "storage/el0001.txt", wz::anti_banner::IRulesProviderFactory::Iid,
     wz::anti_banner::RulesProviderFactoryClassId, true},
    {"PartnerList", "storage/jx0001.txt", wz::anti_banner::IPartnerInformation::Iid,
     wz::anti_banner::PartnerInformationClassId, true},
    {"SuffixList", "storage/dps0001.txt", wz::IDomainPublicSuffix::Iid, wz::DomainPublicSuffixClassId, true},
    {"ZoneConfiguration", "storage/webnetstat_zones.json", webnetstat::IWebNetStat::Iid, webnetstat::WebNetStatClassId},
    {"HeuristicDatabase", "storage/heuristic/heuristics.txt", 0, 0, false, u"heuristic"},
};

// What is read at the start only: the block page of each feature.
const StoredFile StartFiles[] = {
    {"AntiMalwarePage", "templates/anti_malware.html"},
    {"AntiPhishingPage", "templates/anti_phishing.html"},
    {"ArenixPage", "templates/arenix.html"},
    {"FileDownloadControlPage", "templates/file_download_control.html"},
    {"HarmfulPage", "templates/harmful.html"},
    {"InternetUsageControlPage", "templates/internet_usage_control.html"},
    {"PersonalInfoControlPage", "templates/personal_info_control.html"},
    {"StrictProhibitedPage", "templates/strict_prohibited.html"},
    {"WebSiteBlockerPage", "templates/web_site_blocker.html"},
    {"WebSiteControlPage", "templates/web_site_control.html"},
};

// Where a file is cut, as a share of its length.
constexpr std::size_t CutDenominator = 3;
// Every this many bytes one is flipped.
constexpr std::size_t FlipStride = 5;
// What no text file begins with: a byte-order mark of UTF-16, a NUL and bytes that are no UTF-8.
constexpr char WrongHeader[] = {'\xFF', '\xFE', '\x00', '\x01', '\x7F', '\xFF'};

struct Mutation
{
    const char* name;
    std::string (*apply)(const std::string&);
    // Whether nothing is left of the file: no list line, no record.
    bool leavesNothing = false;
};

constexpr Mutation Mutations[] = {
    {"Empty", [](const std::string&) { return std::string(); }, true},
    {"CutAtAThird", [](const std::string& text) { return text.substr(0, text.size() / CutDenominator); }},
    {"CutInTheFirstLine", [](const std::string& text) { return text.substr(0, text.find('\n') / 2); }},
    {"CutBeforeTheLastByte", [](const std::string& text) { return text.substr(0, text.size() - 1); }},
    {"BytesFlipped",
     [](const std::string& original) {
         std::string text = original;
         for (std::size_t at = 0; at < text.size(); at += FlipStride) {
             text[at] = static_cast<char>(text[at] ^ '\x80');
         }
         return text;
     }},
    {"NulBytes",
     [](const std::string& original) {
         std::string text = original;
         for (std::size_t at = 0; at < text.size(); at += FlipStride) {
             text[at] = '\0';
         }
         return text;
     }},
    {"WrongHeader", [](const std::string& text) { return std::string(WrongHeader, sizeof(WrongHeader)) + text; }},
    {"OnlyLineEnds", [](const std::string& text) { return std::string(text.size(), '\n'); }},
};

std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::filesystem::path& file, const std::string& content)
{
    std::ofstream(file, std::ios::binary) << content;
}

class GarbledData : public ::testing::TestWithParam<std::tuple<StoredFile, Mutation>>
{
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
        std::filesystem::copy(WZ_HOST_DATA_PATH, m_garbled.Path(), std::filesystem::copy_options::recursive);
        const auto& [file, mutation] = GetParam();
        const std::filesystem::path garbled = m_garbled.Path() / file.path;
        Write(garbled, mutation.apply(Read(garbled)));
    }

    void TearDown() override
    {
        if (m_host) {
            Stop();
        }
        EXPECT_TRUE(m_module.Unload());
    }

    oxa::result_t Start(const std::filesystem::path& data, std::string& reason)
    {
        wz::host::StandInHostOptions options;
        options.dataFolder = data;
        options.keepRecords = false;
        return StandInHost::Start(m_module, options, m_host, reason);
    }

    // Lets everything go: nothing of the module's nor of the host's memory is left.
    void Stop()
    {
        m_host->Release();
        EXPECT_TRUE(m_module.CanUnload());
        EXPECT_EQ(m_host->Core().allocator.LiveBlocks(), 0U);
        m_host.reset();
    }

    wz::host::Module m_module;
    wz::test::TestFolder m_garbled{"wz_garbled"};
    std::unique_ptr<StandInHost> m_host;
};

TEST_P(GarbledData, AtTheStartFailsOrServesWithoutLeaking)
{
    const auto& [file, mutation] = GetParam();
    std::string reason;
    const oxa::result_t started = Start(m_garbled.Path(), reason);
    if (file.emptyIsCorrupt && mutation.leavesNothing) {
        EXPECT_EQ(started, oxa::result::BasesCorrupted) << reason;
    }
    if (oxa::Failed(started)) {
        EXPECT_EQ(m_host, nullptr);
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(m_module.CanUnload()) << reason;
        return;
    }
    // What a garbled but readable file makes of the verdicts is the data's; they must only come.
    EXPECT_EQ(SampleVerdicts(*m_host).size(), std::size(SampleTraffic));
}

// What an update can bring, updated with its mutated form.
class GarbledUpdate : public GarbledData
{
protected:
    // The update of the garbled folder through the host's storage subscription: verified and
    // committed together, or refused with the data in force.
    void ThroughTheSubscription(const StoredFile& file, wz::host::StorageUpdate& update)
    {
        const std::filesystem::path folder = (m_garbled.Path() / file.path).parent_path();
        const oxa::result_t updated = m_host->StorageSubscription().Update(file.subscribedStorage, folder);
        update = {updated, oxa::Succeeded(updated), oxa::result::Ok};
    }

    // The update of the garbled storage folder through the storage cycle of the file's component.
    void ThroughTheComponent(const StoredFile& file, wz::host::StorageUpdate& update)
    {
        oxa::objptr_t<oxa::IObject> component;
        ASSERT_EQ(m_host->Locator().GetService(file.componentIid, file.componentClassId, component.ReceiveObject()),
                  oxa::result::Ok);
        oxa::objptr_t<app_core::service_manager::IStorageObjectState> state;
        oxa::objptr_t<app_core::service_manager::IStorageUpdateDelegate> delegate;
        ASSERT_EQ(component->QueryInterface(app_core::service_manager::IStorageObjectState::Iid, state.ReceiveObject()),
                  oxa::result::Ok);
        ASSERT_EQ(
            component->QueryInterface(app_core::service_manager::IStorageUpdateDelegate::Iid, delegate.ReceiveObject()),
            oxa::result::Ok);
        update = wz::host::StorageUpdates(*state, *delegate).Update(m_garbled.Path() / wz::host::StorageFolderName);
    }
};

TEST_P(GarbledUpdate, IsCommittedOrLeavesTheDataInForce)
{
    const auto& [file, mutation] = GetParam();
    std::string reason;
    ASSERT_EQ(Start(WZ_HOST_DATA_PATH, reason), oxa::result::Ok) << reason;
    ASSERT_EQ(SampleVerdicts(*m_host), RightSampleVerdicts());
    wz::host::StorageUpdate update;
    if (file.subscribedStorage != nullptr) {
        ThroughTheSubscription(file, update);
    } else {
        ThroughTheComponent(file, update);
    }
    if (HasFatalFailure()) {
        return;
    }
    if (file.emptyIsCorrupt && mutation.leavesNothing) {
        EXPECT_EQ(update.verified, oxa::result::BasesCorrupted);
    }
    EXPECT_EQ(update.committed, oxa::Succeeded(update.verified));
    EXPECT_EQ(update.finished, oxa::result::Ok);
    if (!update.committed) {
        EXPECT_EQ(SampleVerdicts(*m_host), RightSampleVerdicts()) << "the data in force before the update";
    } else {
        EXPECT_EQ(SampleVerdicts(*m_host).size(), std::size(SampleTraffic));
    }
}

std::string RowName(const ::testing::TestParamInfo<std::tuple<StoredFile, Mutation>>& row)
{
    return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
}

INSTANTIATE_TEST_SUITE_P(UpdatedFiles, GarbledData,
                         ::testing::Combine(::testing::ValuesIn(UpdatedFiles), ::testing::ValuesIn(Mutations)),
                         RowName);
INSTANTIATE_TEST_SUITE_P(StartFiles, GarbledData,
                         ::testing::Combine(::testing::ValuesIn(StartFiles), ::testing::ValuesIn(Mutations)), RowName);
INSTANTIATE_TEST_SUITE_P(UpdatedFiles, GarbledUpdate,
                         ::testing::Combine(::testing::ValuesIn(UpdatedFiles), ::testing::ValuesIn(Mutations)),
                         RowName);

// The persisted counters of the statistics components, as the stop of a host wrote them.
class GarbledCounters : public ::testing::TestWithParam<Mutation>
{
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
    }

    void TearDown() override
    {
        EXPECT_TRUE(m_module.Unload());
    }

    // Starts a host over the persistent folder, sends it the sample traffic and stops it; answers
    // its start's code.
    oxa::result_t Round(std::string& reason)
    {
        wz::host::StandInHostOptions options;
        options.dataFolder = WZ_HOST_DATA_PATH;
        options.persistentFolder = m_persistent.Path();
        options.keepRecords = false;
        std::unique_ptr<StandInHost> host;
        const oxa::result_t started = StandInHost::Start(m_module, options, host, reason);
        if (oxa::Failed(started)) {
            EXPECT_EQ(host, nullptr);
            EXPECT_TRUE(m_module.CanUnload()) << reason;
            return started;
        }
        EXPECT_EQ(SampleVerdicts(*host), RightSampleVerdicts());
        host->Release();
        EXPECT_TRUE(m_module.CanUnload());
        EXPECT_EQ(host->Core().allocator.LiveBlocks(), 0U);
        return started;
    }

    // The blobs that the rounds committed.
    std::vector<std::filesystem::path> Blobs() const
    {
        std::vector<std::filesystem::path> blobs;
        for (const auto& entry : std::filesystem::directory_iterator(m_persistent.Path())) {
            if (entry.path().extension() == ".blob") {
                blobs.push_back(entry.path());
            }
        }
        return blobs;
    }

    wz::host::Module m_module;
    wz::test::TestFolder m_persistent{"wz_garbled_counters"};
};

// A blob that cannot be read fails the creation of its component, and with it the start; one
// that reads gives the counters it holds.
TEST_P(GarbledCounters, FailTheStartWhenTheyCannotBeRead)
{
    std::string reason;
    ASSERT_EQ(Round(reason), oxa::result::Ok) << reason;
    const std::vector<std::filesystem::path> blobs = Blobs();
    ASSERT_FALSE(blobs.empty()) << "the stop saved no counters";
    for (const std::filesystem::path& blob : blobs) {
        Write(blob, GetParam().apply(Read(blob)));
    }
    const oxa::result_t started = Round(reason);
    if (GetParam().leavesNothing) {
        EXPECT_TRUE(oxa::Failed(started));
    }
    if (oxa::Failed(started)) {
        EXPECT_FALSE(reason.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Mutations, GarbledCounters, ::testing::ValuesIn(Mutations),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
