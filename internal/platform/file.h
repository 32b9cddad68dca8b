// A file opened for reading. Failures answer the codes a host knows: a missing file 0x80010102,
// a missing folder 0x80010103, no access 0x80000045 (also for a folder), a file in use 0x80010104;
// a write to the file answers 0x80000045, as a read-only handle does, and any operation on a file
// that is not open answers 0x80010101. One user at a time.
#pragma once

#include "oxa/result.h"

#include <cstdint>
#include <string>

namespace oxa::platform {

// The character that separates the folders of a path on this system.
char16_t PathSeparator() noexcept;

class ReadOnlyFile
{
public:
    enum class Origin : std::uint8_t
    {
        Begin,
        Current,
        End
    };

    ReadOnlyFile() noexcept = default;
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    // `path` is UTF-16; an existing file only. An empty path names no file (0x80010102); a path
    // with a NUL or a lone surrogate cannot name one faithfully (0x80010109). On failure `file`
    // stays as it was.
    static result_t Open(const std::u16string& path, ReadOnlyFile& file) noexcept;

    // Reads up to `count` bytes at the position into `buffer` and moves past them; `done` says how
    // many. A success may bring fewer bytes than asked although the file holds more (one call
    // brings what the system hands out at once): read again for the rest. Success with 0 bytes for
    // a `count` above 0 means the end of the file.
    result_t Read(void* buffer, std::uint32_t count, std::uint32_t& done) noexcept;
    result_t Write(const void* buffer, std::uint32_t count, std::uint32_t& done) noexcept;
    result_t Seek(Origin origin, std::int64_t offset, std::uint64_t& position) noexcept;
    result_t Size(std::uint64_t& size) noexcept;
    // Moves the position to `size` and makes that the end of the file. The file is open for reading
    // only, so the second step answers 0x80000045 once the position has moved.
    result_t Truncate(std::uint64_t size) noexcept;
    result_t Flush() noexcept;

private:
    // The system's descriptor or handle; -1, which neither system hands out for an open file, when
    // none is open.
    static constexpr std::intptr_t NoHandle = -1;
    std::intptr_t m_handle = NoHandle;
};

} // namespace oxa::platform
