// The host of the heuristic component's tests: the stand-in host's storage services over a folder
// of the running test's own (the component "heuristic" lives in the storage
// "components/heuristic"), their update cycle, its module loaders (copies in the same folder) and
// a timer service driven by hand. A content folder holds the engine module as
// "engine/wz_heuristic_engine.so" and its database as "bases/heuristics.txt"; the component's
// storage starts with the database `Database`. The system has been up for 30.5 s.
#pragma once

#include "app_core/module_loader.h"
#include "app_core/timer_service.h"
#include "host/component_storage_resolver.h"
#include "host/core_services.h"
#include "host/data_storage_factory.h"
#include "host/data_storage_subscription.h"
#include "host/module_loaders.h"
#include "host/storage_contents.h"
#include "host/timer_service.h"
#include "host/unpacker.h"
#include "internal/platform/clock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "storage/data_storage.h"
#include "tests/support/test_folder.h"
#include "wz/anti_phishing/heuristic.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wz::tests {

namespace fs = std::filesystem;
namespace engine = wz::services::anti_phishing::heuristic;

inline fs::path EnginePath()
{
    return WZ_HEURISTIC_ENGINE_PATH;
}
inline fs::path NoExportsPath()
{
    return WZ_NO_EXPORTS_PATH;
}
inline constexpr const char16_t* ComponentName = u"heuristic";
inline constexpr const char16_t* ComponentPath = u"components/heuristic";
inline constexpr const char16_t* EngineItem = u"engine/wz_heuristic_engine.so";
inline constexpr const char16_t* DatabaseDirectory = u"bases";
inline constexpr const char16_t* DatabaseFile = u"heuristics.txt";
inline constexpr std::uint64_t Stamp = 133485408000000000;
inline constexpr engine::ProtectionLevel Level = 2;

inline constexpr std::string_view Database =
    "phrase\tsign in to your bank\tbank.example.com\t0.93\t90\t133485408000000000\n";
inline constexpr std::string_view NewDatabase =
    "phrase\tconfirm your card\tcards.example.net\t0.7\t70\t133485408000000001\n";
inline anti_phishing_facade::HeuristicVerdictInfo BankDetails()
{
    return {0, 90, 0.93, "bank.example.com", Stamp};
}
inline anti_phishing_facade::HeuristicVerdictInfo CardDetails()
{
    return {0, 70, 0.7, "cards.example.net", Stamp + 1};
}

inline constexpr std::uint32_t OnDemand = 0;
inline constexpr std::uint32_t AtOnce = 1;

inline oxa::string16_t Text16(const fs::path& path)
{
    return oxa::string16_t(std::u16string_view(path.u16string()));
}

// The settings of a component whose engine is in its storage, or else in the file EnginePath().
inline anti_phishing::heuristic::HeuristicSettings Settings(std::uint32_t startMode, bool fromStorage = true)
{
    return {ComponentName,
            DatabaseDirectory,
            DatabaseFile,
            static_cast<std::uint8_t>(fromStorage ? 1 : 0),
            fromStorage ? oxa::string16_t(EngineItem) : Text16(EnginePath()),
            startMode};
}

struct HeuristicHost
{
    const oxa::platform::ClockOverride clock{{}, [] { return std::uint64_t{30'500}; }};
    wz::test::TestFolder folder{"heuristic"};
    std::shared_ptr<host::StorageContents> contents = std::make_shared<host::StorageContents>(folder.Path() / "root");
    oxa::objptr_t<storage::IDataStorageFactory> storageFactory = host::CreateDataStorageFactory(contents);
    oxa::objptr_t<storage::IComponentStorageResolver> resolver =
        host::CreateComponentStorageResolver({{ComponentName, u"key-heuristic", ComponentPath}});
    oxa::objptr_t<storage::IUnpacker> unpacker = host::CreateUnpacker();
    oxa::objptr_t<host::DataStorageSubscription> subscription = host::CreateDataStorageSubscription(contents);
    const oxa::objptr_t<host::ManualTimerService> timer = host::CreateManualTimerService();
    std::shared_ptr<host::ModuleLoads> loads = std::make_shared<host::ModuleLoads>(folder.Path() / "copies");
    host::FileModuleLoader fileLoader{loads};
    host::StorageModuleLoader storageLoader{loads};
    host::CoreServices core;

    HeuristicHost()
    {
        core.locator.Publish<storage::IDataStorageFactory>(storageFactory.Get());
        core.locator.Publish<storage::IComponentStorageResolver>(resolver.Get());
        core.locator.Publish<storage::IUnpacker>(unpacker.Get());
        core.locator.Publish<storage::IDataStorageSubscription>(subscription.Get());
        core.locator.Publish<app_core::ITimerService>(timer.Get());
        core.locator.Publish<app_core::IFileModuleLoader>(&fileLoader);
        core.locator.Publish<app_core::IStorageModuleLoader>(&storageLoader);
        Content(folder.Path() / "root" / "components" / "heuristic", Database);
    }

    // Fills `where` with the engine and its database folder, and there, unless it is absent, the
    // database `database`.
    static fs::path Content(const fs::path& where, std::optional<std::string_view> database)
    {
        fs::create_directories(where / "engine");
        fs::copy_file(EnginePath(), where / "engine" / "wz_heuristic_engine.so", fs::copy_options::overwrite_existing);
        fs::create_directories(where / "bases");
        if (database) {
            std::ofstream(where / "bases" / "heuristics.txt", std::ios::binary) << *database;
        }
        return where;
    }
    // A new content folder `name` beside the storage root.
    fs::path NewContent(const std::string& name, std::optional<std::string_view> database) const
    {
        return Content(folder.Path() / name, database);
    }
    // The host's update of the component's storage to `content`.
    oxa::result_t Update(const fs::path& content)
    {
        return subscription->Update(ComponentPath, content);
    }

    oxa::IServiceLocator* Locator() noexcept
    {
        return &core.locator;
    }
    // Loads that are over, each with its library gone.
    bool AllUnloaded() const
    {
        for (const auto& load : loads->All()) {
            if (!load.released || !load.unloaded) {
                return false;
            }
        }
        return true;
    }
};

} // namespace wz::tests
