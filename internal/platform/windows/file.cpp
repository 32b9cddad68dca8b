#include "internal/platform/file.h"

#include "internal/platform/path_text.h"
#include "internal/platform/system.h"
#include "win32_call.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace oxa::platform {

char16_t PathSeparator() noexcept
{
    return u'\\';
}
namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows names files in UTF-16 units");
static_assert(sizeof(HANDLE) <= sizeof(std::intptr_t));

// Seek origins in the order of ReadOnlyFile::Origin.
constexpr std::array<DWORD, 3> MoveMethods{FILE_BEGIN, FILE_CURRENT, FILE_END};

// The longest name of one file or folder that the file systems of Windows take, in UTF-16 units.
constexpr std::size_t LongestComponent = 255;

bool IsSeparator(char32_t character)
{
    return character == U'\\' || character == U'/';
}

// A path that names one file faithfully, and no name in it longer than any file system takes: the
// system reports that in as many ways as there are file systems.
bool IsFaithfulPath(const std::u16string& path)
{
    std::size_t componentStart = 0;
    char32_t character = 0;
    for (std::size_t index = 0; index < path.size();) {
        if (!ReadPathCharacter(path, index, character)) {
            return false;
        }
        if (IsSeparator(character)) {
            componentStart = index;
        } else if (index - componentStart > LongestComponent) {
            return false;
        }
    }
    return true;
}

// The code of the thread's last error, with the two numbers that mean more for a file than they do
// in general.
result_t LastError()
{
    switch (GetLastError()) {
    // A name longer than the system takes, whole or in one of its parts.
    case ERROR_FILENAME_EXCED_RANGE:
        return result::InvalidPathName;
    // Windows' word for a position before the start.
    case ERROR_NEGATIVE_SEEK:
        return result::InvalidArgument;
    default:
        return windows::LastErrorCode();
    }
}

HANDLE Handle(std::intptr_t handle)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the file object keeps the handle as a number
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

void system::CloseFile(std::intptr_t handle) noexcept
{
    // The file object's "none" is the number of INVALID_HANDLE_VALUE.
    if (Handle(handle) != INVALID_HANDLE_VALUE) {
        CloseHandle(Handle(handle));
    }
}

result_t ReadOnlyFile::Open(const std::u16string& path, ReadOnlyFile& file) noexcept
{
    if (path.empty()) {
        return result::FileNotFound;
    }
    if (!IsFaithfulPath(path)) {
        return result::InvalidPathName;
    }
    // Others may read the file meanwhile, but not change it. A folder, opened without backup
    // semantics, answers access denied.
    const HANDLE opened = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    system::CloseFile(std::exchange(file.m_handle, reinterpret_cast<std::intptr_t>(opened)));
    return result::Ok;
}

result_t ReadOnlyFile::Read(void* buffer, std::uint32_t count, std::uint32_t& done) noexcept
{
    done = 0;
    if (m_handle == NoHandle) {
        return result::InvalidHandle;
    }
    DWORD got = 0;
    if (!ReadFile(Handle(m_handle), buffer, count, &got, nullptr)) {
        return LastError();
    }
    done = got;
    return result::Ok;
}

result_t ReadOnlyFile::Write(const void* buffer, std::uint32_t count, std::uint32_t& done) noexcept
{
    done = 0;
    if (m_handle == NoHandle) {
        return result::InvalidHandle;
    }
    // The handle is open for reading only, so the system refuses with access denied.
    DWORD written = 0;
    if (!WriteFile(Handle(m_handle), buffer, count, &written, nullptr)) {
        return LastError();
    }
    done = written;
    return result::Ok;
}

result_t ReadOnlyFile::Seek(Origin origin, std::int64_t offset, std::uint64_t& position) noexcept
{
    if (m_handle == NoHandle) {
        return result::InvalidHandle;
    }
    const auto method = static_cast<std::size_t>(origin);
    if (method >= MoveMethods.size()) {
        return result::InvalidArgument;
    }
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER moved{};
    if (!SetFilePointerEx(Handle(m_handle), distance, &moved, MoveMethods[method])) {
        return LastError();
    }
    position = static_cast<std::uint64_t>(moved.QuadPart);
    return result::Ok;
}

result_t ReadOnlyFile::Size(std::uint64_t& size) noexcept
{
    if (m_handle == NoHandle) {
        return result::InvalidHandle;
    }
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(Handle(m_handle), &length)) {
        return LastError();
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    return result::Ok;
}

result_t ReadOnlyFile::Truncate(std::uint64_t size) noexcept
{
    if (m_handle == NoHandle) {
        return result::InvalidHandle;
    }
    std::uint64_t position = 0;
    if (const auto moved = Seek(Origin::Begin, static_cast<std::int64_t>(size), position); Failed(moved)) {
        return moved;
    }
    if (!SetEndOfFile(Handle(m_handle))) {
        // The handle may read only: Windows refuses with access denied, Wine with an invalid
        // parameter, and either means the same here.
        return GetLastError() == ERROR_INVALID_PARAMETER ? result::AccessDenied : LastError();
    }
    return result::Ok;
}

result_t ReadOnlyFile::Flush() noexcept
{
    if (m_handle == NoHandle) {
        return result::InvalidHandle;
    }
    if (!FlushFileBuffers(Handle(m_handle))) {
        // Windows flushes through handles that may write; a handle that reads has nothing of its
        // own to flush.
        if (GetLastError() == ERROR_ACCESS_DENIED) {
            return result::Ok;
        }
        return LastError();
    }
    return result::Ok;
}

} // namespace oxa::platform
