#include "internal/platform/file.h"

#include "internal/platform/path_text.h"
#include "internal/platform/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <new>
#include <string>
#include <utility>

namespace oxa::platform {

char16_t PathSeparator() noexcept
{
    return u'/';
}
namespace {

// Positions and sizes are 64-bit, on every system.
static_assert(sizeof(off_t) == sizeof(std::int64_t));

// Seek origins in the order of ReadOnlyFile::Origin.
constexpr std::array<int, 3> Whences{SEEK_SET, SEEK_CUR, SEEK_END};

// The largest code that each length of UTF-8 holds, and the marks of its lead byte.
struct Utf8Length
{
    char32_t last;
    char32_t leadMark;
};
constexpr std::array<Utf8Length, 4> Utf8Lengths{{{0x7F, 0x00}, {0x7FF, 0xC0}, {0xFFFF, 0xE0}, {0x10FFFF, 0xF0}}};
constexpr char32_t ContinuationMark = 0x80;
constexpr char32_t ContinuationMask = 0x3F;
constexpr unsigned ContinuationBits = 6;

void AppendUtf8(std::string& bytes, char32_t code)
{
    unsigned continuations = 0;
    while (code > Utf8Lengths[continuations].last) {
        ++continuations;
    }
    bytes.push_back(
        static_cast<char>(Utf8Lengths[continuations].leadMark | (code >> (ContinuationBits * continuations))));
    while (continuations-- > 0) {
        bytes.push_back(
            static_cast<char>(ContinuationMark | ((code >> (ContinuationBits * continuations)) & ContinuationMask)));
    }
}

// The system names files by bytes, which are UTF-8 here. A NUL or a lone surrogate has no faithful
// form: the path is refused rather than cut short or guessed, which would open another file.
bool ToSystemPath(const std::u16string& path, std::string& bytes)
{
    char32_t character = 0;
    for (std::size_t index = 0; index < path.size();) {
        if (!ReadPathCharacter(path, index, character)) {
            return false;
        }
        AppendUtf8(bytes, character);
    }
    return true;
}

result_t FromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return result::FileNotFound;
    case ENOTDIR:
        return result::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
        return result::AccessDenied;
    case EBUSY:
    case ETXTBSY:
        return result::SharingViolation;
    case ENAMETOOLONG:
        return result::InvalidPathName;
    case ENOMEM:
        return result::OutOfMemory;
    case EMFILE:
    case ENFILE:
        return result::InsufficientResources;
    case EBADF:
        return result::InvalidHandle;
    case EINVAL:
        return result::InvalidArgument;
    default:
        return result::UnspecifiedPlatformError;
    }
}

result_t LastError()
{
    return FromErrno(errno);
}

// The system says "no such file" for a missing folder on the way as well; the parent tells the two
// apart, since callers answer them differently. `path` is borrowed to name the parent, and given
// back unchanged.
result_t MissingFileOrFolder(std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return result::FileNotFound;
    }
    path[slash] = '\0';
    struct stat status{};
    const bool parentIsFolder = stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    path[slash] = '/';
    return parentIsFolder ? result::FileNotFound : result::PathNotFound;
}

// The descriptor that the file object keeps as a handle.
int Descriptor(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

} // namespace

void system::CloseFile(std::intptr_t handle) noexcept
{
    if (handle >= 0) {
        close(Descriptor(handle));
    }
}

result_t ReadOnlyFile::Open(const std::u16string& path, ReadOnlyFile& file) noexcept
{
    std::string bytes;
    try {
        if (!ToSystemPath(path, bytes)) {
            return result::InvalidPathName;
        }
    } catch (const std::bad_alloc&) {
        return result::OutOfMemory;
    }
    ReadOnlyFile opened;
    int descriptor = -1;
    do {
        descriptor = open(bytes.c_str(), O_RDONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return errno == ENOENT ? MissingFileOrFolder(bytes) : LastError();
    }
    opened.m_handle = descriptor;
    struct stat status{};
    if (fstat(descriptor, &status) != 0) {
        return LastError();
    }
    // A folder opens for reading here, yet it is no file to read.
    if (S_ISDIR(status.st_mode)) {
        return result::AccessDenied;
    }
    file = std::move(opened);
    return result::Ok;
}

result_t ReadOnlyFile::Read(void* buffer, std::uint32_t count, std::uint32_t& done) noexcept
{
    done = 0;
    ssize_t got = 0;
    do {
        got = read(Descriptor(m_handle), buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return LastError();
    }
    done = static_cast<std::uint32_t>(got);
    return result::Ok;
}

result_t ReadOnlyFile::Write(const void* /*buffer*/, std::uint32_t /*count*/, std::uint32_t& done) noexcept
{
    done = 0;
    return m_handle != NoHandle ? result::AccessDenied : result::InvalidHandle;
}

result_t ReadOnlyFile::Seek(Origin origin, std::int64_t offset, std::uint64_t& position) noexcept
{
    const auto whence = static_cast<std::size_t>(origin);
    if (whence >= Whences.size()) {
        return result::InvalidArgument;
    }
    const off_t moved = lseek(Descriptor(m_handle), static_cast<off_t>(offset), Whences[whence]);
    if (moved < 0) {
        return LastError();
    }
    position = static_cast<std::uint64_t>(moved);
    return result::Ok;
}

result_t ReadOnlyFile::Size(std::uint64_t& size) noexcept
{
    struct stat status{};
    if (fstat(Descriptor(m_handle), &status) != 0) {
        return LastError();
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return result::Ok;
}

result_t ReadOnlyFile::Truncate(std::uint64_t size) noexcept
{
    std::uint64_t position = 0;
    if (const auto moved = Seek(Origin::Begin, static_cast<std::int64_t>(size), position); Failed(moved)) {
        return moved;
    }
    if (ftruncate(Descriptor(m_handle), static_cast<off_t>(size)) != 0) {
        // The system's way of saying that the descriptor is not open for writing.
        return errno == EINVAL || errno == EBADF ? result::AccessDenied : LastError();
    }
    return result::Ok;
}

result_t ReadOnlyFile::Flush() noexcept
{
    if (fsync(Descriptor(m_handle)) != 0) {
        return LastError();
    }
    return result::Ok;
}

} // namespace oxa::platform
