#include "internal/oxa/io/memory_io.h"

#include "internal/oxa/boundary.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace oxa::memory_io {

namespace {

// Memory streams hold less than this many bytes.
constexpr std::uint64_t SizeLimit = std::uint64_t{1} << 32;

constexpr std::int64_t MaxPosition = std::numeric_limits<std::int64_t>::max();

// base + offset, kept within [0, MaxPosition].
std::uint64_t MovedPosition(std::int64_t base, std::int64_t offset) noexcept
{
    if (offset > 0 && base > MaxPosition - offset) {
        return static_cast<std::uint64_t>(MaxPosition);
    }
    return static_cast<std::uint64_t>(std::max<std::int64_t>(base + offset, 0));
}

template <class Stream>
result_t CreateStream(Stream** io) noexcept
{
    if (io == nullptr) {
        return result::InvalidArgument;
    }
    return CreateSimpleObject(nullptr, io);
}

} // namespace

namespace detail {

result_t MemoryIOStorageSizeable::Init(string8_t& text) noexcept
{
    m_text = &text;
    return result::Ok;
}

std::uint32_t MemoryIOStorageSizeable::Size() const noexcept
{
    return m_text == nullptr ? 0 : m_text->size();
}

void* MemoryIOStorageSizeable::Data() noexcept
{
    return m_text == nullptr ? nullptr : m_text->data();
}

result_t MemoryIOStorageSizeable::Resize(std::uint32_t size)
{
    if (m_text == nullptr) {
        return result::NotInitialized;
    }
    m_text->resize(size, '\0');
    return result::Ok;
}

template <class Bytes>
result_t MemoryIOStorage<Bytes>::Init(const bytes_t& bytes) noexcept
{
    return AtBoundarySilently([&] { m_bytes = bytes; });
}

template <class Bytes>
std::uint32_t MemoryIOStorage<Bytes>::Size() const noexcept
{
    return m_bytes.size();
}

template <class Bytes>
void* MemoryIOStorage<Bytes>::Data() noexcept
{
    return m_bytes.data();
}

template <class Bytes>
result_t MemoryIOStorage<Bytes>::Resize(std::uint32_t size)
{
    if constexpr (!Writable) {
        return result::NotSupported;
    }
    m_bytes.resize(size);
    return result::Ok;
}

template <class Storage>
result_t MemoryIO<Storage>::Read(void* buffer, std::uint32_t count, std::uint32_t* done) noexcept
{
    if (done == nullptr || (buffer == nullptr && count != 0)) {
        return result::InvalidArgument;
    }
    *done = 0;
    const std::uint32_t size = m_storage.Size();
    // A size is below 2^32, and so is every position that can be read from.
    if (m_position >= size) {
        return result::Ok;
    }
    const auto start = static_cast<std::uint32_t>(m_position);
    const std::uint32_t taken = std::min(count, size - start);
    std::memcpy(buffer, static_cast<const char*>(m_storage.Data()) + start, taken);
    m_position += taken;
    *done = taken;
    return result::Ok;
}

template <class Storage>
result_t MemoryIO<Storage>::Write(const void* buffer, std::uint32_t count, std::uint32_t* done) noexcept
{
    if (done == nullptr || (buffer == nullptr && count != 0)) {
        return result::InvalidArgument;
    }
    *done = 0;
    if constexpr (!Storage::Writable) {
        return result::NotSupported;
    }
    const std::uint64_t end = m_position + count;
    if (end > m_storage.Size()) {
        if (const result_t grown = SetSize(end); Failed(grown)) {
            return grown;
        }
    }
    if (count == 0) {
        return result::Ok;
    }
    std::memcpy(static_cast<char*>(m_storage.Data()) + m_position, buffer, count);
    m_position = end;
    *done = count;
    return result::Ok;
}

template <class Storage>
result_t MemoryIO<Storage>::Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) noexcept
{
    std::int64_t base = 0;
    if (origin == FromCurrent) {
        base = static_cast<std::int64_t>(m_position);
    } else if (origin == FromEnd) {
        base = m_storage.Size();
    }
    m_position = MovedPosition(base, offset);
    if (position != nullptr) {
        *position = m_position;
    }
    return result::Ok;
}

template <class Storage>
result_t MemoryIO<Storage>::GetPosition(std::uint64_t* position) noexcept
{
    if (position == nullptr) {
        return result::InvalidArgument;
    }
    *position = m_position;
    return result::Ok;
}

template <class Storage>
result_t MemoryIO<Storage>::GetSize(std::uint64_t* size) noexcept
{
    if (size == nullptr) {
        return result::InvalidArgument;
    }
    *size = m_storage.Size();
    return result::Ok;
}

template <class Storage>
result_t MemoryIO<Storage>::SetSize(std::uint64_t size) noexcept
{
    if constexpr (!Storage::Writable) {
        return result::NotSupported;
    }
    if (size >= SizeLimit) {
        return result::OutOfMemory;
    }
    return AtBoundarySilently([&] { return m_storage.Resize(static_cast<std::uint32_t>(size)); });
}

template <class Storage>
result_t MemoryIO<Storage>::Flush() noexcept
{
    return result::Ok;
}

template class MemoryIOStorage<bytes_t>;
template class MemoryIOStorage<const bytes_t>;
template class MemoryIO<MemoryIOStorageSizeable>;
template class MemoryIO<MemoryIOStorage<bytes_t>>;
template class MemoryIO<MemoryIOStorage<const bytes_t>>;

} // namespace detail

result_t CreateStringIO(StringIO** io) noexcept
{
    return CreateStream(io);
}

result_t CreateVectorIO(VectorIO** io) noexcept
{
    return CreateStream(io);
}

result_t CreateReadOnlyVectorIO(ReadOnlyVectorIO** io) noexcept
{
    return CreateStream(io);
}

} // namespace oxa::memory_io
