/*
 * Finds the files of a storage folder whose names fit a mask and opens each one. Names are
 * filtered before anything is opened, and the folder is joined to each match to form its full
 * path.
 */
#include "internal/helpers/storage/data_storage_helper.h"

#include "internal/helpers/storage/checked_call.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::helpers {

namespace {

constexpr char16_t PathSeparator = u'/';
constexpr char16_t AnyDigit = u'?';

bool IsDigit(char16_t unit) noexcept
{
    return unit >= u'0' && unit <= u'9';
}

} // namespace

oxa::string16_t JoinStoragePath(const oxa::string16_t& folder, const oxa::string16_t& name)
{
    oxa::string16_t path(folder);
    if (name.empty()) {
        return path;
    }
    // Adds a separator only where none ends the folder: "a" and "a/" with "b" both give "a/b",
    // while an empty folder gives "/b".
    if (path.empty() || path[path.size() - 1] != PathSeparator) {
        path += PathSeparator;
    }
    path += name;
    return path;
}

bool MatchFileMask(const oxa::string16_t& mask, const oxa::string16_t& name) noexcept
{
    if (mask.size() != name.size()) {
        return false;
    }
    for (oxa::string16_t::size_type index = 0; index < mask.size(); ++index) {
        const bool matches = mask[index] == AnyDigit ? IsDigit(name[index]) : mask[index] == name[index];
        if (!matches) {
            return false;
        }
    }
    return true;
}

void FindStorageFiles(oxa::ITracer* tracer, storage::IDataStorage* storage, const oxa::string16_t& folder,
                      const oxa::string16_t& mask, StorageFiles& files)
{
    // Cleared before the checks, so a failure can't leave results of an earlier search.
    files.clear();
    oxa::Check(storage != nullptr);
    oxa::types::vector_t<storage::DataStorageItem> items;
    oxa::CheckResult(storage->GetItems(folder, &items));
    for (const storage::DataStorageItem& item : items) {
        if (!MatchFileMask(mask, item.name)) {
            continue;
        }
        const oxa::string16_t path = JoinStoragePath(folder, item.name);
        // If opening throws, the files added so far remain in the list.
        files.push_back(oxa::RequireObject<oxa::IIO>([&](oxa::IIO** io) { return storage->OpenItem(path, 0, io); }));
    }
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, "found ", static_cast<std::uint32_t>(files.size()),
                       " matched files with ", mask, " mask", " from ", static_cast<std::uint32_t>(items.size()),
                       " items");
}

} // namespace wz::helpers
