// What the tests of the host's module loaders and of the heuristic engine share: a folder of the
// running test's own (its module copies go there too), the host's loaders over it, and the core
// services (locator, counting allocator, tracer) that the engine's objects are made with.
#pragma once

#include "host/core_services.h"
#include "host/module_loaders.h"
#include "internal/oxa/io/memory_io.h"
#include "oxa/io.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace wz::tests {

namespace fs = std::filesystem;

inline fs::path EnginePath()
{
    return WZ_HEURISTIC_ENGINE_PATH;
}

inline oxa::string16_t Text16(const fs::path& path)
{
    return oxa::string16_t(std::u16string_view(path.u16string()));
}

// A read-only stream over `bytes`.
inline oxa::objptr_t<oxa::IIO> StreamOf(std::string_view bytes)
{
    oxa::objptr_t<oxa::memory_io::ReadOnlyVectorIO> io;
    EXPECT_EQ(oxa::memory_io::CreateReadOnlyVectorIO(io.Receive()), oxa::result::Ok);
    oxa::bytes_t content;
    content.append(bytes.begin(), bytes.end());
    EXPECT_EQ(io->Init(content), oxa::result::Ok);
    return oxa::objptr_t<oxa::IIO>(io.Get());
}

struct ModuleHost
{
    wz::test::TestFolder folder{"host_modules"};
    std::shared_ptr<host::ModuleLoads> loads = std::make_shared<host::ModuleLoads>(folder.Path() / "copies");
    host::FileModuleLoader fileLoader{loads};
    host::StorageModuleLoader storageLoader{loads};
    host::CoreServices core;

    // The copies folder holds nothing that is not loaded.
    bool CopiesGone() const
    {
        return fs::is_empty(folder.Path() / "copies");
    }
};

} // namespace wz::tests
