// The host's module loaders with the heuristic engine as their module: each load is a module of its
// own, and each leaves the process with its last release, unless its objects still live.
#include "host/folder_data_storage.h"
#include "host/module_loaders.h"
#include "internal/platform/library.h"
#include "module_test_host.h"
#include "oxa/module.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "storage/data_storage.h"
#include "wz/anti_phishing/heuristic_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace exports = oxa::module_exports;
using app_core::ILoadedModule;
using wz::host::ModuleLoad;
using wz::tests::EnginePath;
using wz::tests::Text16;

// The lookup knows nothing of types, so Function must be the signature that belongs to the name;
// the compiler cannot notice a mismatch.
template <class Function>
Function ExportOf(ILoadedModule& module, const char* name)
{
    void* found = nullptr;
    EXPECT_EQ(module.GetExport(name, &found), oxa::result::Ok) << name;
    return reinterpret_cast<Function>(found); // NOLINT(*-reinterpret-cast): an export's untyped address
}

// Whether the module says that no object of its own is alive.
bool CanUnload(ILoadedModule& module)
{
    // Asks the module through its own export, so the answer concerns the copy of the code that was
    // loaded as this module, not other loads of the same file.
    return ExportOf<exports::CanUnloadModuleFunction>(module, exports::CanUnloadModuleName)() == oxa::result::Ok;
}

class ModuleLoaders : public ::testing::Test
{
protected:
    // The pointer returned holds the module, and resetting the last one is what starts the
    // unloading that the tests look at.
    oxa::objptr_t<ILoadedModule> LoadFile(const fs::path& path)
    {
        oxa::objptr_t<ILoadedModule> module;
        EXPECT_EQ(m_host.fileLoader.LoadModule(Text16(path), 0, module.Receive()), oxa::result::Ok);
        return module;
    }
    // The engine's service factory class, made by the module with the host's services.
    oxa::objptr_t<oxa::IObjectFactory> FactoryOf(ILoadedModule& module)
    {
        // The export is looked up in the module passed in, so with two loads of one file the
        // object belongs to the chosen one.
        const auto getFactory = ExportOf<exports::GetObjectFactoryFunction>(module, exports::GetObjectFactoryName);
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(getFactory(&m_host.core.locator, wz::services::anti_phishing::heuristic::EngineServiceFactoryClassId,
                             factory.Receive()),
                  oxa::result::Ok);
        return factory;
    }

    wz::tests::ModuleHost m_host;
};

TEST_F(ModuleLoaders, TwoLoadsOfOneFileAreTwoModulesEachUnloadedAtItsLastRelease)
{
    auto first = LoadFile(EnginePath());
    auto second = LoadFile(EnginePath());
    ASSERT_TRUE(first && second);

    // An object of the first load counts in the first alone.
    auto factory = FactoryOf(*first);
    EXPECT_FALSE(CanUnload(*first));
    EXPECT_TRUE(CanUnload(*second));

    // A copy of the records as they are now. The states change with later releases, so the test
    // calls All again for them and uses this copy only for the paths.
    const auto loads = m_host.loads->All();
    ASSERT_EQ(loads.size(), 2U);
    // Different paths are what keep the loads apart: a platform loader asked twice for the same
    // file would give the same library, with one object count for both.
    EXPECT_NE(loads[0].copy, loads[1].copy);
    EXPECT_EQ(loads[0].source, EnginePath().string());
    EXPECT_TRUE(oxa::platform::Library::IsLoaded(loads[0].copy.string()));

    second.Reset();
    EXPECT_EQ(m_host.loads->Live(), 1U);
    EXPECT_TRUE(m_host.loads->All()[1].unloaded) << "the second load went alone";
    EXPECT_TRUE(oxa::platform::Library::IsLoaded(loads[0].copy.string()));

    // The factory goes before its module, since a module with a live object at its last release
    // would stay loaded.
    factory.Reset();
    first.Reset();
    for (const ModuleLoad& load : m_host.loads->All()) {
        EXPECT_TRUE(load.released && load.couldUnload && load.unloaded) << load.copy;
        // The copy made for the load must be deleted as well, not just unloaded.
        EXPECT_FALSE(fs::exists(load.copy)) << load.copy;
    }
    EXPECT_EQ(m_host.core.allocator.LiveBlocks(), 0U);
}

TEST_F(ModuleLoaders, LoadTheModuleOfAStorageByItsPathThere)
{
    m_host.folder.Write("storage/engine/engine.so", "");
    // copy_file creates no directories, so it needs the folder that is there after the write
    // above. That write also left an empty file of this name, and without overwrite_existing the
    // copy would fail on it.
    fs::copy_file(EnginePath(), m_host.folder.Path() / "storage/engine/engine.so",
                  fs::copy_options::overwrite_existing);
    const auto storage = wz::host::CreateFolderDataStorage(m_host.folder.Path() / "storage");

    oxa::objptr_t<ILoadedModule> module;
    ASSERT_EQ(m_host.storageLoader.LoadModule(u"engine/engine.so", storage.Get(), 0, module.Receive()),
              oxa::result::Ok);
    void* function = nullptr;
    EXPECT_EQ(module->GetExport(exports::GetObjectFactoryName, &function), oxa::result::Ok);
    EXPECT_NE(function, nullptr);
    EXPECT_EQ(module->GetExport("NoSuchExport", &function), oxa::result::SymbolNotFound);

    module.Reset();
    const auto loads = m_host.loads->All();
    ASSERT_EQ(loads.size(), 1U);
    // For a storage the recorded source is the item's path inside it, whereas the file loader
    // records the path of the file.
    EXPECT_EQ(loads[0].source, "engine/engine.so");
    EXPECT_TRUE(loads[0].unloaded);
    EXPECT_TRUE(m_host.CopiesGone());
}

TEST_F(ModuleLoaders, AModuleWhoseObjectsLiveAtItsLastReleaseStaysLoaded)
{
    auto module = LoadFile(EnginePath());
    auto factory = FactoryOf(*module);
    // The last release of the module, made on purpose while the factory is alive. Nothing tells
    // the caller that the unloading was skipped; only the load's record shows it.
    module.Reset();

    const auto load = m_host.loads->All().at(0);
    EXPECT_TRUE(load.released);
    EXPECT_FALSE(load.couldUnload);
    EXPECT_FALSE(load.unloaded);
    // Its code is still there for the object that outlived the module.
    EXPECT_TRUE(oxa::platform::Library::IsLoaded(load.copy.string()));
    // Releasing the factory runs the module's code, which is why the library has to be still
    // loaded at this point.
    factory.Reset();
}

TEST_F(ModuleLoaders, FailedLoadsKeepNothing)
{
    // A file that exists but is no library, so the two cases using it get past the search for the
    // file and fail in the platform's loader.
    m_host.folder.Write("storage/text.so", "this is text, not a library\n");
    const auto folderStorage = wz::host::CreateFolderDataStorage(m_host.folder.Path() / "storage");
    struct Case
    {
        const char* name;
        oxa::result_t expected;
        // The same signature serves both loaders: the lambdas leave unnamed what they do not need,
        // and as they capture nothing they convert to this pointer.
        oxa::result_t (*load)(wz::tests::ModuleHost& host, storage::IDataStorage* storage, ILoadedModule** module);
    };
    const Case cases[] = {
        {"a missing file", oxa::result::FileNotFound,
         [](auto& host, auto*, auto** module) {
             return host.fileLoader.LoadModule(Text16(host.folder.Path() / "missing.so"), 0, module);
         }},
        {"a file that is no library", oxa::result::UnspecifiedPlatformError,
         [](auto& host, auto*, auto** module) {
             return host.fileLoader.LoadModule(Text16(host.folder.Path() / "storage/text.so"), 0, module);
         }},
        {"a missing item", oxa::result::FileNotFound,
         [](auto& host, auto* items, auto** module) {
             return host.storageLoader.LoadModule(u"missing.so", items, 0, module);
         }},
        {"an item that is no library", oxa::result::UnspecifiedPlatformError,
         [](auto& host, auto* items, auto** module) {
             return host.storageLoader.LoadModule(u"text.so", items, 0, module);
         }},
        {"no storage", oxa::result::InvalidArgument,
         [](auto& host, auto*, auto** module) {
             return host.storageLoader.LoadModule(u"text.so", nullptr, 0, module);
         }},
        {"no out pointer", oxa::result::InvalidArgument,
         [](auto& host, auto*, auto**) { return host.fileLoader.LoadModule(Text16(EnginePath()), 0, nullptr); }},
    };
    for (const auto& [name, expected, load] : cases) {
        // Starts as null and must stay so, which shows that a failed load gives the caller nothing
        // to release.
        ILoadedModule* module = nullptr;
        EXPECT_EQ(load(m_host, folderStorage.Get(), &module), expected) << name;
        EXPECT_EQ(module, nullptr) << name;
    }
    // Neither a record nor a copied file may remain, even from the cases where the source was
    // found and only the loading failed.
    EXPECT_TRUE(m_host.loads->All().empty());
    EXPECT_TRUE(m_host.CopiesGone());
}

} // namespace
