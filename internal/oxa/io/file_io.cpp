#include "internal/oxa/io/file_io.h"

#include "internal/oxa/boundary.h"

#include <string>

namespace oxa::detail {

result_t FileIO::Open(const string16_t& path, IIO** io) noexcept
{
    if (io == nullptr) {
        return result::InvalidArgument;
    }
    Object<FileIO, SimpleObjectFactory>* stream = nullptr;
    if (const result_t created = CreateSimpleObject(nullptr, &stream); Failed(created)) {
        return created;
    }
    const result_t opened =
        AtBoundarySilently([&] { return platform::ReadOnlyFile::Open(std::u16string(path.view()), stream->m_file); });
    if (Failed(opened)) {
        stream->Release();
        return opened;
    }
    *io = stream;
    return result::Ok;
}

result_t FileIO::Read(void* buffer, std::uint32_t count, std::uint32_t* done) noexcept
{
    if (done == nullptr || (buffer == nullptr && count != 0)) {
        return result::InvalidArgument;
    }
    return m_file.Read(buffer, count, *done);
}

result_t FileIO::Write(const void* buffer, std::uint32_t count, std::uint32_t* done) noexcept
{
    if (done == nullptr || (buffer == nullptr && count != 0)) {
        return result::InvalidArgument;
    }
    return m_file.Write(buffer, count, *done);
}

result_t FileIO::Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) noexcept
{
    platform::ReadOnlyFile::Origin from = platform::ReadOnlyFile::Origin::Begin;
    switch (origin) {
    case FromBegin:
        break;
    case FromCurrent:
        from = platform::ReadOnlyFile::Origin::Current;
        break;
    case FromEnd:
        from = platform::ReadOnlyFile::Origin::End;
        break;
    default:
        return result::InvalidArgument;
    }
    std::uint64_t moved = 0;
    const result_t code = m_file.Seek(from, offset, moved);
    if (Succeeded(code) && position != nullptr) {
        *position = moved;
    }
    return code;
}

result_t FileIO::GetPosition(std::uint64_t* position) noexcept
{
    if (position == nullptr) {
        return result::InvalidArgument;
    }
    return m_file.Seek(platform::ReadOnlyFile::Origin::Current, 0, *position);
}

result_t FileIO::GetSize(std::uint64_t* size) noexcept
{
    if (size == nullptr) {
        return result::InvalidArgument;
    }
    return m_file.Size(*size);
}

result_t FileIO::SetSize(std::uint64_t size) noexcept
{
    return m_file.Truncate(size);
}

result_t FileIO::Flush() noexcept
{
    return m_file.Flush();
}

} // namespace oxa::detail
