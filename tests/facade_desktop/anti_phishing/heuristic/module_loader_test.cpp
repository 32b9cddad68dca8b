// The module's two ways to the engine module, over the stand-in host's loaders: what a load gives,
// and how a host without the loader, or a load that fails, reaches the build.
#include "app_core/module_loader.h"
#include "facade_desktop/anti_phishing/heuristic/module_loader.h"
#include "heuristic_test_host.h"
#include "host/service_locator.h"
#include "internal/helpers/storage/data_storage_reader.h"
#include "internal/oxa/exception.h"
#include "oxa/module.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "storage/data_storage.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace {

using wz::anti_phishing::heuristic::FileSystemModuleLoader;
using wz::anti_phishing::heuristic::IModuleLoader;
using wz::anti_phishing::heuristic::StorageModuleLoader;

// Which loader the case builds, and so which of the host's two loader services it asks for.
enum class Kind
{
    Storage,
    File,
};

enum class Outcome
{
    Loaded,
    // GetInterfaceException with the locator's code.
    NoLoader,
    // CheckResultFailedException with the loader's code.
    LoadFailed,
};

struct LoadCase
{
    const char* name;
    Kind kind;
    // Empty: the engine, where the loader looks for it.
    std::u16string path;
    bool hostHasLoader;
    Outcome outcome;
    // The code expected in the exception; a Loaded case throws nothing, so its Ok is not compared.
    oxa::result_t code;
    // GoogleTest finds this by argument-dependent lookup; without it a failing case could be
    // printed as raw bytes.
    friend void PrintTo(const LoadCase& load, std::ostream* stream)
    {
        *stream << load.name;
    }
};

class ModuleLoad : public ::testing::TestWithParam<LoadCase>
{
protected:
    // Runs after the test body, so the loader and the module held there are already gone. Members
    // outlive this body, so the storage is released by hand before the loads are counted.
    ~ModuleLoad() override
    {
        m_storage.Reset();
        EXPECT_EQ(m_host.loads->Live(), 0U);
        EXPECT_TRUE(m_host.AllUnloaded());
    }

    // Fails just the service of the case's kind, so a loader that asked for the other one would
    // not give the expected NotFound. The result keeps a pointer to m_locator and must end before
    // the fixture does.
    std::unique_ptr<IModuleLoader> Loader(const LoadCase& load)
    {
        if (!load.hostHasLoader) {
            m_locator.Fail(load.kind == Kind::Storage ? app_core::IStorageModuleLoader::Iid
                                                      : app_core::IFileModuleLoader::Iid,
                           oxa::result::NotFound);
        }
        // An item is named by its path within the component's storage, a file by its path in the
        // file system, so the two defaults differ.
        if (load.kind == Kind::Storage) {
            const std::u16string path = load.path.empty() ? std::u16string(wz::tests::EngineItem) : load.path;
            return std::make_unique<StorageModuleLoader>(&m_locator, oxa::string16_t(path));
        }
        const oxa::string16_t path =
            load.path.empty() ? wz::tests::Text16(wz::tests::EnginePath()) : oxa::string16_t(load.path);
        return std::make_unique<FileSystemModuleLoader>(&m_locator, path);
    }

    // Declared first: both members below are initialised from its locator and are destroyed before
    // it.
    wz::tests::HeuristicHost m_host;
    oxa::objptr_t<storage::IDataStorage> m_storage =
        wz::data_storage_reader::OpenComponentStorage(m_host.Locator(), wz::tests::ComponentName);
    // The host as the loaders see it; a loader service may be missing here.
    wz::host::ServiceLocator m_locator{m_host.Locator()};
};

// The two kinds of failure are caught apart, so the right code in the wrong exception type fails
// too: the optional that is compared stays empty, and an empty optional equals no code.
TEST_P(ModuleLoad, GivesTheModuleOrTheHostsFailure)
{
    const LoadCase& load = GetParam();
    const auto loader = Loader(load);

    std::optional<oxa::result_t> noLoader;
    std::optional<oxa::result_t> failed;
    oxa::objptr_t<app_core::ILoadedModule> module;
    try {
        module = loader->Load(m_storage.Get());
    } catch (const oxa::GetInterfaceException& missing) {
        noLoader = missing.Code();
    } catch (const oxa::CheckResultFailedException& failure) {
        failed = failure.Code();
    }

    switch (load.outcome) {
    case Outcome::Loaded: {
        ASSERT_TRUE(module);
        void* exported = nullptr;
        EXPECT_EQ(module->GetExport(oxa::module_exports::GetObjectFactoryName, &exported), oxa::result::Ok);
        EXPECT_NE(exported, nullptr);
        break;
    }
    case Outcome::NoLoader:
        EXPECT_EQ(noLoader, load.code);
        // The failure comes before the host records a load, so there is nothing to unload either.
        EXPECT_TRUE(m_host.loads->All().empty());
        break;
    case Outcome::LoadFailed:
        EXPECT_EQ(failed, load.code);
        EXPECT_TRUE(m_host.loads->All().empty());
        break;
    }
    EXPECT_FALSE(module && load.outcome != Outcome::Loaded);
}

// The item bases/heuristics.txt exists, since HeuristicHost writes it, but is no library: it gets
// past the lookup and fails with UnspecifiedPlatformError, where engine/missing.so gives
// FileNotFound.
INSTANTIATE_TEST_SUITE_P(
    HeuristicModule, ModuleLoad,
    ::testing::Values(LoadCase{"FromTheStorage", Kind::Storage, {}, true, Outcome::Loaded, oxa::result::Ok},
                      LoadCase{"FromAFile", Kind::File, {}, true, Outcome::Loaded, oxa::result::Ok},
                      LoadCase{"NoStorageLoader", Kind::Storage, {}, false, Outcome::NoLoader, oxa::result::NotFound},
                      LoadCase{"NoFileLoader", Kind::File, {}, false, Outcome::NoLoader, oxa::result::NotFound},
                      LoadCase{"NotInTheStorage", Kind::Storage, u"engine/missing.so", true, Outcome::LoadFailed,
                               oxa::result::FileNotFound},
                      LoadCase{"NoSuchFile", Kind::File, u"/nonexistent/wz_heuristic_engine.so", true,
                               Outcome::LoadFailed, oxa::result::FileNotFound},
                      LoadCase{"NoLibrary", Kind::Storage, u"bases/heuristics.txt", true, Outcome::LoadFailed,
                               oxa::result::UnspecifiedPlatformError}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
