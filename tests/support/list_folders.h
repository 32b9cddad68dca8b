// Storage folders of the running test's own, for a service that reads list files from its data
// storage: each storage is a folder of its own below one temporary folder, which is named after
// the test and removed at the end. One thread.
#pragma once

#include "host/folder_data_storage.h"
#include "oxa/objptr.h"
#include "storage/data_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace wz::test {

// The files of a storage's root: name and content.
using ListFiles = std::vector<std::pair<std::string, std::string>>;

class ListFolders
{
public:
    // `owner` keeps the folders of one test program apart from those of another that has a test of
    // the same name; List writes its content to a file called `listName`.
    ListFolders(std::string_view owner, std::string listName) : m_listName(std::move(listName))
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        static std::atomic<int> made{0};
        std::string name =
            std::string(owner) + "_" + test->test_suite_name() + "_" + test->name() + "_" + std::to_string(made++);
        // Parameterized tests have a '/' in their names.
        std::replace(name.begin(), name.end(), '/', '_');
        m_root = std::filesystem::path(::testing::TempDir()) / name;
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
    }
    ListFolders(const ListFolders&) = delete;
    ListFolders& operator=(const ListFolders&) = delete;
    ~ListFolders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // A storage whose root holds `files`; no files give an empty storage.
    oxa::objptr_t<storage::IDataStorage> Storage(const ListFiles& files)
    {
        const std::filesystem::path folder = m_root / std::to_string(m_folders++);
        std::filesystem::create_directories(folder);
        for (const auto& [name, content] : files) {
            std::ofstream(folder / name, std::ios::binary) << content;
        }
        return host::CreateFolderDataStorage(folder);
    }
    // A storage with one list file of `content`.
    oxa::objptr_t<storage::IDataStorage> List(const std::string& content)
    {
        return Storage({{m_listName, content}});
    }
    // A storage that cannot be listed: its folder does not exist.
    oxa::objptr_t<storage::IDataStorage> Missing() const
    {
        return host::CreateFolderDataStorage(m_root / "missing");
    }

private:
    std::string m_listName;
    std::filesystem::path m_root;
    int m_folders = 0;
};

} // namespace wz::test
