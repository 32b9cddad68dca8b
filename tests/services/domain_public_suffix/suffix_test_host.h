// The host of the public-suffix tests: the stand-in host's core services and domain converter, a
// storage folder of the test's own for the lists, and the service with its four interfaces.
#pragma once

#include "host/core_services.h"
#include "host/folder_data_storage.h"
#include "host/host_object.h"
#include "host/tracer.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "services/domain_public_suffix/domain_public_suffix.h"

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
#include <vector>

namespace wz::tests {

namespace fs = std::filesystem;

inline oxa::string16_t Wide(std::string_view utf8)
{
    return helpers::text::ToUtf16(oxa::string8_t(utf8));
}

inline std::string Narrow(const oxa::string16_t& text)
{
    return std::string(helpers::text::ToUtf8(text).view());
}

struct ConverterCall
{
    std::string name;
    std::uint32_t mode;

    bool operator==(const ConverterCall&) const = default;
};

// The host's domain converter, watched: it keeps every call and fails the names it is told to
// fail, with their codes.
class ConverterProbe final : public host::HostObject<app_core::IUrlTextNormalizer>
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
            if (const auto failing = m_failures.find(std::string(url.view())); failing != m_failures.end()) {
                return failing->second;
            }
        }
        return m_converter.Normalize(url, mode, normalized);
    }
    // Not watched: the service converts whole names only.
    oxa::result_t NormalizeDomain(const oxa::string8_t& domain, const oxa::string16_t& wildcards,
                                  const std::uint32_t* mode, oxa::string8_t* normalized) noexcept override
    {
        return m_converter.NormalizeDomain(domain, wildcards, mode, normalized);
    }

    void Fail(const std::string& name, oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failures[name] = code;
    }
    // Keeps the calls from now on; concurrency tests leave it off.
    void Record()
    {
        const std::lock_guard lock(m_mutex);
        m_recording = true;
        m_calls.clear();
    }
    std::vector<ConverterCall> Calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    host::UrlTextNormalizer m_converter;
    mutable std::mutex m_mutex;
    bool m_recording = false;
    std::vector<ConverterCall> m_calls;
    std::map<std::string, oxa::result_t> m_failures;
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
        m_root = fs::path(::testing::TempDir()) / (std::string("public_suffix_") + test->test_suite_name() + "_" +
                                                   test->name() + "_" + std::to_string(made++));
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

    // A storage whose root holds `files` (name and content); an empty list of files gives an
    // empty storage.
    oxa::objptr_t<storage::IDataStorage> Storage(const std::vector<std::pair<std::string, std::string>>& files)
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
        return Storage({{"dps0001.txt", content}});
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

// The service and its interfaces, created through the locator as the host creates it.
struct SuffixHost
{
    // Published in the locator, so declared before it.
    ConverterProbe converter;
    host::CoreServices core;
    ListFolders folders;
    oxa::objptr_t<IPrimaryDomainGetter> getter;
    oxa::objptr_t<IDomainPublicSuffix> suffixes;
    oxa::objptr_t<app_core::service_manager::IStorageObjectState> state;
    oxa::objptr_t<app_core::service_manager::IStorageUpdateDelegate> updates;

    SuffixHost()
    {
        core.locator.Publish<app_core::IUrlTextNormalizer>(&converter);
        getter = oxa::CreateInstance<IPrimaryDomainGetter, DomainPublicSuffix>(&core.locator);
        suffixes = oxa::query_interface_cast<IDomainPublicSuffix>(getter.Get());
        state = oxa::query_interface_cast<app_core::service_manager::IStorageObjectState>(getter.Get());
        updates = oxa::query_interface_cast<app_core::service_manager::IStorageUpdateDelegate>(getter.Get());
    }

    oxa::result_t Set(const std::string& list)
    {
        return state->SetStorage(folders.List(list).Get());
    }
    oxa::result_t Verify(const std::string& list)
    {
        return updates->VerifyUpdate(folders.List(list).Get());
    }

    // The primary domain of `url`, or a text that names the failure.
    std::string Primary(std::string_view url) const
    {
        oxa::string16_t primary;
        const oxa::result_t result = getter->GetPrimaryDomain(Wide(url), &primary);
        if (oxa::Failed(result)) {
            return "failed with " + std::to_string(result);
        }
        return Narrow(primary);
    }
    bool IsPublicSuffix(std::string_view domain) const
    {
        bool isPublicSuffix = false;
        EXPECT_EQ(suffixes->IsPublicSuffix(oxa::string8_t(domain), &isPublicSuffix), oxa::result::Ok) << domain;
        return isPublicSuffix;
    }

    // The service's records since the last call, at the levels asked for (all when none is
    // named), without those of the storage helper that finds the list files.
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
