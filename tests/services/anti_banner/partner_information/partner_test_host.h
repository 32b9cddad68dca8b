// The host of the partner-list tests: the stand-in host's core services and URL text normalizer,
// a storage folder of the test's own for the lists, and the list with its three interfaces.
#pragma once

#include "host/core_services.h"
#include "host/folder_data_storage.h"
#include "host/host_object.h"
#include "host/tracer.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "services/anti_banner/partner_information/partner_information.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::tests {

namespace fs = std::filesystem;

using ListFiles = std::vector<std::pair<std::string, std::string>>;

struct NormalizerCall
{
    std::string text;
    std::uint32_t mode;

    bool operator==(const NormalizerCall&) const = default;
};

// The host's URL text normalizer, watched: it keeps the calls of slot 3 when told to, and fails
// the texts it is told to fail in one mode, with their codes.
class NormalizerProbe final : public host::HostObject<app_core::IUrlTextNormalizer>
{
public:
    oxa::result_t Normalize(const oxa::string8_t& url, const std::uint32_t* mode,
                            oxa::string8_t* normalized) noexcept override
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_recording) {
                m_calls.push_back({std::string(url.view()), *mode});
            }
            if (const auto failing = m_failures.find({std::string(url.view()), *mode}); failing != m_failures.end()) {
                return failing->second;
            }
        }
        return m_normalizer.Normalize(url, mode, normalized);
    }
    oxa::result_t NormalizeDomain(const oxa::string8_t& domain, const oxa::string16_t& wildcards,
                                  const std::uint32_t* mode, oxa::string8_t* normalized) noexcept override
    {
        return m_normalizer.NormalizeDomain(domain, wildcards, mode, normalized);
    }

    void Fail(const std::string& text, std::uint32_t mode, oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failures[{text, mode}] = code;
    }
    // Keeps the calls from now on; concurrency tests leave it off.
    void Record()
    {
        const std::lock_guard lock(m_mutex);
        m_recording = true;
        m_calls.clear();
    }
    std::vector<NormalizerCall> Calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    host::UrlTextNormalizer m_normalizer;
    mutable std::mutex m_mutex;
    bool m_recording = false;
    std::vector<NormalizerCall> m_calls;
    std::map<std::pair<std::string, std::uint32_t>, oxa::result_t> m_failures;
};

// A folder of the running test's own, removed at the end; each list folder below it is one
// storage.
class ListFolders
{
public:
    ListFolders()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        static std::atomic<int> made{0};
        std::string name = std::string("partner_information_") + test->test_suite_name() + "_" + test->name() + "_" +
                           std::to_string(made++);
        std::replace(name.begin(), name.end(), '/', '_');
        m_root = fs::path(::testing::TempDir()) / name;
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    ListFolders(const ListFolders&) = delete;
    ListFolders& operator=(const ListFolders&) = delete;
    ~ListFolders()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // A storage whose root holds `files` (name and content); no files give an empty storage.
    oxa::objptr_t<storage::IDataStorage> Storage(const ListFiles& files)
    {
        const fs::path folder = m_root / std::to_string(m_folders++);
        fs::create_directories(folder);
        for (const auto& [name, content] : files) {
            std::ofstream(folder / name, std::ios::binary) << content;
        }
        return host::CreateFolderDataStorage(folder);
    }
    // A storage with one list file of `content`.
    oxa::objptr_t<storage::IDataStorage> List(const std::string& content)
    {
        return Storage({{"jx0001.txt", content}});
    }
    // A storage that cannot be listed: its folder does not exist.
    oxa::objptr_t<storage::IDataStorage> Missing() const
    {
        return host::CreateFolderDataStorage(m_root / "missing");
    }

private:
    fs::path m_root;
    int m_folders = 0;
};

// The list and its interfaces, created through the locator as the host creates it.
struct PartnerHost
{
    // Published in the locator, so declared before it.
    NormalizerProbe normalizer;
    host::CoreServices core;
    ListFolders folders;
    oxa::objptr_t<anti_banner::IPartnerInformation> partners;
    oxa::objptr_t<app_core::service_manager::IStorageObjectState> state;
    oxa::objptr_t<app_core::service_manager::IStorageUpdateDelegate> updates;

    PartnerHost()
    {
        core.locator.Publish<app_core::IUrlTextNormalizer>(&normalizer);
        partners =
            oxa::CreateInstance<anti_banner::IPartnerInformation, anti_banner::PartnerInformation>(&core.locator);
        state = oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(partners.Get());
        updates = oxa::query_interface_cast<app_core::service_manager::IStorageUpdateDelegate>(partners.Get());
    }

    oxa::result_t Set(const std::string& list)
    {
        return state->SetStorage(folders.List(list).Get());
    }
    oxa::result_t Verify(const std::string& list)
    {
        return updates->VerifyUpdate(folders.List(list).Get());
    }

    // Whether `url` is on a partner site; a failed call is a test failure and answers false.
    bool IsPartner(std::string_view url) const
    {
        bool isPartner = false;
        EXPECT_EQ(partners->IsPartnerSite(oxa::string8_t(url), &isPartner), oxa::result::Ok) << url;
        return isPartner;
    }
    // The sites shown, in UTF-8; a failed call is a test failure and answers none.
    std::vector<std::string> Sites() const
    {
        oxa::types::vector_t<oxa::string16_t> sites;
        EXPECT_EQ(partners->GetPartnerSites(&sites), oxa::result::Ok);
        std::vector<std::string> shown;
        for (const auto& site : sites) {
            shown.emplace_back(helpers::text::ToUtf8(site).view());
        }
        return shown;
    }

    // The list's records since the last call, at the levels asked for (all when none is named),
    // without those of the storage helper that finds the list files.
    std::vector<host::TraceRecord> TakeRecords(const std::vector<std::uint32_t>& levels = {})
    {
        const auto records = core.tracer.Records();
        std::vector<host::TraceRecord> taken;
        for (auto record = records.begin() + static_cast<std::ptrdiff_t>(m_taken); record != records.end(); ++record) {
            const bool wanted =
                levels.empty() || std::find(levels.begin(), levels.end(), record->level) != levels.end();
            if (wanted && !record->text.starts_with(FilesFoundRecord)) {
                taken.push_back(*record);
            }
        }
        m_taken = records.size();
        return taken;
    }

private:
    static constexpr std::string_view FilesFoundRecord = "found ";

    std::size_t m_taken = 0;
};

} // namespace wz::tests
