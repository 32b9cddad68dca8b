/*
 * Turns a storage path into the folder that holds its content now. FolderOf first checks the path
 * and places it below the root with PathBelow, then lets a folder set by Replace take precedence,
 * and last requires the result to be an existing directory.
 */
#include "host/storage_contents.h"

#include <system_error>
#include <utility>

namespace wz::host {

namespace {

namespace fs = std::filesystem;

constexpr char16_t Separator = u'/';
constexpr std::u16string_view Here = u".";
constexpr std::u16string_view Up = u"..";

} // namespace

std::optional<fs::path> PathBelow(const fs::path& base, std::u16string_view relative)
{
    if (relative.find(u'\0') != std::u16string_view::npos) {
        return std::nullopt;
    }
    fs::path result = base;
    while (!relative.empty()) {
        const auto end = relative.find(Separator);
        const std::u16string_view name = relative.substr(0, end);
        // The last name leaves an empty rest, which ends the loop: "a//b" yields "a", "" and "b".
        relative = end == std::u16string_view::npos ? std::u16string_view() : relative.substr(end + 1);
        if (name.empty() || name == Here) {
            continue;
        }
        if (name == Up) {
            return std::nullopt;
        }
        try {
            result /= fs::path(std::u16string(name));
        } catch (const std::system_error&) {
            return std::nullopt;
        }
    }
    return result;
}

StorageContents::StorageContents(fs::path root) : m_root(std::move(root))
{}

oxa::result_t StorageContents::FolderOf(std::u16string_view path, fs::path& folder) const
{
    // PathBelow would skip the leading separator and place the path below the root, so it is
    // refused here.
    if (!path.empty() && path.front() == Separator) {
        return oxa::result::AccessDenied;
    }
    std::optional<fs::path> found = PathBelow(m_root, path);
    if (!found) {
        return oxa::result::AccessDenied;
    }
    {
        const std::lock_guard lock(m_lock);
        // Matched by exact text: after Replace for "a/b", the path "a//b" still gives the folder
        // below the root.
        if (const auto replaced = m_replaced.find(path); replaced != m_replaced.end()) {
            found = replaced->second;
        }
    }
    std::error_code error;
    if (!fs::is_directory(*found, error)) {
        return oxa::result::PathNotFound;
    }
    folder = std::move(*found);
    return oxa::result::Ok;
}

void StorageContents::Replace(std::u16string_view path, fs::path folder)
{
    const std::lock_guard lock(m_lock);
    m_replaced.insert_or_assign(std::u16string(path), std::move(folder));
}

} // namespace wz::host
