// A file opened for reading, as a byte stream. Writing and resizing answer what the system says
// of a read-only file (0x80000045). The file is closed when the last reference goes. Not locked:
// one user at a time.
#pragma once

#include "internal/oxa/object_base.h"
#include "internal/platform/file.h"
#include "oxa/io.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <cstdint>

namespace oxa::detail {

class FileIO : public IIO, public ObjectRootEx<NoServiceStrategy>, NonCopyable
{
public:
    using Interfaces = InterfaceList<IIO>;

    // Opens the existing file `path` into `io`, with one reference for the caller. A failure
    // answers the system's code (a missing file 0x80010102) and leaves `io` alone.
    static result_t Open(const string16_t& path, IIO** io) noexcept;

    result_t Read(void* buffer, std::uint32_t count, std::uint32_t* done) noexcept override;
    result_t Write(const void* buffer, std::uint32_t count, std::uint32_t* done) noexcept override;
    // Origins other than the three of IIO answer 0x80000046.
    result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) noexcept override;
    result_t GetPosition(std::uint64_t* position) noexcept override;
    result_t GetSize(std::uint64_t* size) noexcept override;
    // Moves the position to `size` and ends the file there.
    result_t SetSize(std::uint64_t size) noexcept override;
    result_t Flush() noexcept override;

private:
    platform::ReadOnlyFile m_file;
};

} // namespace oxa::detail
