// The fake host of the storage tests with the stand-in host's storage services over a folder of
// the test's own: the storage root is <folder>/root, and the component "heuristic" lives in the
// storage "components/heuristic".
#pragma once

#include "host/component_storage_resolver.h"
#include "host/core_services.h"
#include "host/data_storage_factory.h"
#include "host/data_storage_subscription.h"
#include "host/storage_contents.h"
#include "host/unpacker.h"
#include "oxa/io.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "storage/data_storage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace wz::tests {

namespace fs = std::filesystem;

inline constexpr const char16_t* ComponentName = u"heuristic";
inline constexpr const char16_t* ComponentKey = u"key-heuristic";
inline constexpr const char16_t* ComponentPath = u"components/heuristic";

// ASCII 16-bit text as 8-bit text, for messages.
inline std::string Narrow(std::u16string_view text)
{
    return {text.begin(), text.end()};
}

// A folder of the running test's own, empty at the start and removed at the end.
class TestFolder
{
public:
    TestFolder()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // A test may make several folders.
        static std::atomic<int> made{0};
        m_path = fs::path(::testing::TempDir()) / (std::string("storage_helpers_") + test->test_suite_name() + "_" +
                                                   test->name() + "_" + std::to_string(made++));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    ~TestFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

    const fs::path& Path() const noexcept
    {
        return m_path;
    }

    // Writes the file `relative` below the folder, with the folders on its way.
    void Write(const fs::path& relative, std::string_view content) const
    {
        const fs::path file = m_path / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

private:
    fs::path m_path;
};

// All bytes of `io` from its position on.
inline std::string ReadRest(oxa::IIO& io)
{
    std::string bytes;
    char buffer[256];
    std::uint32_t done = 0;
    while (oxa::Succeeded(io.Read(buffer, sizeof buffer, &done)) && done != 0) {
        bytes.append(buffer, done);
    }
    return bytes;
}

struct StorageHost
{
    TestFolder folder;
    std::shared_ptr<host::StorageContents> contents = std::make_shared<host::StorageContents>(folder.Path() / "root");
    oxa::objptr_t<storage::IDataStorageFactory> factory = host::CreateDataStorageFactory(contents);
    oxa::objptr_t<storage::IComponentStorageResolver> resolver =
        host::CreateComponentStorageResolver({{ComponentName, ComponentKey, ComponentPath}});
    oxa::objptr_t<storage::IUnpacker> unpacker = host::CreateUnpacker();
    oxa::objptr_t<host::DataStorageSubscription> subscription = host::CreateDataStorageSubscription(contents);
    wz::host::CoreServices fake;

    // Serves `served` as the subscription service in place of the host's, when it is given.
    explicit StorageHost(storage::IDataStorageSubscription* served = nullptr)
    {
        fake.locator.Publish<storage::IDataStorageFactory>(factory.Get());
        fake.locator.Publish<storage::IComponentStorageResolver>(resolver.Get());
        fake.locator.Publish<storage::IUnpacker>(unpacker.Get());
        fake.locator.Publish<storage::IDataStorageSubscription>(served != nullptr ? served : subscription.Get());
        fs::create_directories(folder.Path() / "root" / "components" / "heuristic");
    }

    // Writes a file of the component's storage as the host holds it now.
    void WriteComponentFile(const fs::path& relative, std::string_view content) const
    {
        folder.Write(fs::path("root") / "components" / "heuristic" / relative, content);
    }

    oxa::objptr_t<storage::IDataStorage> OpenStorage(const oxa::string16_t& path) const
    {
        oxa::objptr_t<storage::IDataStorage> storage;
        EXPECT_EQ(factory->OpenStorage(path, 0, storage.Receive()), oxa::result::Ok) << Narrow(path.view());
        return storage;
    }

    oxa::IServiceLocator* Locator() noexcept
    {
        return &fake.locator;
    }
};

} // namespace wz::tests
