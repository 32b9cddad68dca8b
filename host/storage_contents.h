// What the host's data storages hold: a root folder whose subfolders are the storages at their
// paths ("components/heuristic" is <root>/components/heuristic), and the folders that updates have
// swapped in for some paths since. Storage paths are 16-bit, "/" between names; a path that is
// absolute or steps out of the root with ".." names no storage. Any thread.
#pragma once

#include "oxa/result.h"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace wz::host {

// Where `relative` lies below `base`. Empty and "." names are skipped, so a leading "/" stands
// for `base` itself. Nothing for a path with a ".." or NUL in it, or one that is no UTF-16.
std::optional<std::filesystem::path> PathBelow(const std::filesystem::path& base, std::u16string_view relative);

class StorageContents
{
public:
    explicit StorageContents(std::filesystem::path root);

    // The folder that holds the storage at `path` now, in `folder`. A path that names no storage
    // answers 0x80000045; a storage folder that does not exist 0x80010103.
    oxa::result_t FolderOf(std::u16string_view path, std::filesystem::path& folder) const;

    // From now on the storage at `path` (the same text) is `folder`.
    void Replace(std::u16string_view path, std::filesystem::path folder);

private:
    const std::filesystem::path m_root;
    mutable std::mutex m_lock;
    std::map<std::u16string, std::filesystem::path, std::less<>> m_replaced;
};

} // namespace wz::host
