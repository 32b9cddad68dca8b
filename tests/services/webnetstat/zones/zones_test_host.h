// The host of the zone tests: the stand-in host's core services, environment, unpacker and tree
// reader, and a folder of the test's own that serves both as the file system road (through the
// %ZoneFolder% variable) and as a storage. Zone files are written in the tree reader's format.
#pragma once

#include "host/core_services.h"
#include "host/data_tree_reader.h"
#include "host/environment.h"
#include "host/folder_data_storage.h"
#include "host/tracer.h"
#include "host/unpacker.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "services/webnetstat/zones/configuration.h"
#include "storage/data_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webnetstat::tests {

namespace fs = std::filesystem;

inline constexpr const char16_t* FolderVariable = u"ZoneFolder";

// The node texts of the tree reader's format.
inline std::string Joined(const std::vector<std::string>& nodes)
{
    std::string joined;
    for (const std::string& node : nodes) {
        joined += (joined.empty() ? "" : ",") + node;
    }
    return joined;
}
inline std::string Key(std::string_view name, const std::vector<std::string>& children)
{
    return R"({"tag":"key","attributes":{"name":")" + std::string(name) + R"("},"children":[)" + Joined(children) +
           "]}";
}
inline std::string Root(const std::vector<std::string>& children)
{
    return R"({"tag":"configuration","children":[)" + Joined(children) + "]}";
}
// One entry of "Zones" whose "Name" holds `value`, a JSON value.
inline std::string ZoneEntry(std::string_view value)
{
    return R"({"tag":"zone","children":[{"tag":"tSTRING","attributes":{"name":"Name"},"value":)" + std::string(value) +
           "}]}";
}
// A whole zone file listing `zones`.
inline std::string ZoneFile(const std::vector<std::string>& zones)
{
    std::vector<std::string> entries;
    entries.reserve(zones.size());
    for (const std::string& zone : zones) {
        entries.push_back(ZoneEntry('"' + zone + '"'));
    }
    return Root({Key("WebNetStat", {Key("Zones", entries)})});
}

inline std::vector<std::string> Narrow(const std::vector<oxa::string16_t>& texts)
{
    std::vector<std::string> narrow;
    narrow.reserve(texts.size());
    for (const oxa::string16_t& text : texts) {
        narrow.emplace_back(text.begin(), text.end());
    }
    return narrow;
}

struct ZonesHost
{
    // Published in the locator, so declared before it.
    fs::path folder = MakeFolder();
    oxa::objptr_t<app_core::IEnvironment> environment =
        wz::host::CreateEnvironment({{FolderVariable, folder.u16string()}});
    oxa::objptr_t<storage::IUnpacker> unpacker;
    oxa::objptr_t<storage::IDataTreeReader> reader;
    wz::host::CoreServices core;

    // A test may put a host of its own in place of the stand-in unpacker or tree reader.
    explicit ZonesHost(oxa::objptr_t<storage::IDataTreeReader> treeReader = wz::host::CreateDataTreeReader(),
                       oxa::objptr_t<storage::IUnpacker> contentUnpacker = wz::host::CreateUnpacker())
        : unpacker(std::move(contentUnpacker)), reader(std::move(treeReader))
    {
        core.locator.Publish<app_core::IEnvironment>(environment.Get());
        core.locator.Publish<storage::IUnpacker>(unpacker.Get());
        core.locator.Publish<storage::IDataTreeReader>(reader.Get());
    }
    ZonesHost(const ZonesHost&) = delete;
    ZonesHost& operator=(const ZonesHost&) = delete;
    ~ZonesHost()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    oxa::IServiceLocator* Locator() noexcept
    {
        return &core.locator;
    }
    // The folder as a storage.
    oxa::objptr_t<storage::IDataStorage> Storage() const
    {
        return wz::host::CreateFolderDataStorage(folder);
    }
    void Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(folder / name, std::ios::binary) << content;
    }

    // The records of the configuration since the last call, without those of the storage helper.
    std::vector<wz::host::TraceRecord> TakeRecords()
    {
        const auto records = core.tracer.Records();
        std::vector<wz::host::TraceRecord> taken;
        for (auto record = records.begin() + static_cast<std::ptrdiff_t>(m_taken); record != records.end(); ++record) {
            if (!record->text.starts_with("wz::data_storage_reader::")) {
                taken.push_back(*record);
            }
        }
        m_taken = records.size();
        return taken;
    }

private:
    static fs::path MakeFolder()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        static std::atomic<int> made{0};
        // Parameterized tests have a "/" in their names.
        std::string name =
            std::string("zones_") + test->test_suite_name() + "_" + test->name() + "_" + std::to_string(made++);
        std::replace(name.begin(), name.end(), '/', '_');
        const fs::path path = fs::path(::testing::TempDir()) / name;
        fs::remove_all(path);
        fs::create_directories(path);
        return path;
    }

    std::size_t m_taken = 0;
};

} // namespace webnetstat::tests
