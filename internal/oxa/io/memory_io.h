// Byte streams over memory. A string IO writes into a caller's 8-bit string, which must outlive
// it (host serializers print into it); a vector IO keeps its own copy of a caller's bytes and
// grows with its writes; a read-only vector IO keeps its own copy and refuses every change.
//
// Each is made unbound, with one reference for the caller, and bound once with `Init`, which sets
// position 0. Positions and sizes are 64-bit, but memory holds less than 2^32 bytes: reading from
// 2^32 on gives nothing and growing to 2^32 answers 0x80000041. A write past the end grows the
// storage first, filling any gap with zero bytes. Not locked: one user at a time.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/io.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace oxa::memory_io {

namespace detail {

// The caller's string: not owned, it grows with the writes. Unbound, it is empty and refuses to
// grow (0x8000006B).
class MemoryIOStorageSizeable
{
public:
    static constexpr bool Writable = true;

    result_t Init(string8_t& text) noexcept;
    std::uint32_t Size() const noexcept;
    void* Data() noexcept;
    // May throw std::bad_alloc or std::length_error.
    result_t Resize(std::uint32_t size);

private:
    string8_t* m_text = nullptr;
};

// A copy of the caller's bytes, freed with the stream. `Bytes` is bytes_t, or `const bytes_t` for
// a stream whose writes and resizes answer 0x80000042.
template <class Bytes>
class MemoryIOStorage
{
public:
    static constexpr bool Writable = !std::is_const_v<Bytes>;

    result_t Init(const bytes_t& bytes) noexcept;
    std::uint32_t Size() const noexcept;
    void* Data() noexcept;
    // May throw std::bad_alloc.
    result_t Resize(std::uint32_t size);

private:
    bytes_t m_bytes;
};

template <class Storage>
class MemoryIO : public IIO, public ObjectRootEx<NoServiceStrategy>, NonCopyable
{
public:
    using Interfaces = InterfaceList<IIO>;

    // Binds the stream to its storage (see the storage policy) at position 0.
    template <class Source>
    result_t Init(Source&& source) noexcept
    {
        m_position = 0;
        return m_storage.Init(std::forward<Source>(source));
    }

    result_t Read(void* buffer, std::uint32_t count, std::uint32_t* done) noexcept override;
    result_t Write(const void* buffer, std::uint32_t count, std::uint32_t* done) noexcept override;
    result_t Seek(std::uint32_t origin, std::int64_t offset, std::uint64_t* position) noexcept override;
    result_t GetPosition(std::uint64_t* position) noexcept override;
    result_t GetSize(std::uint64_t* size) noexcept override;
    result_t SetSize(std::uint64_t size) noexcept override;
    result_t Flush() noexcept override;

private:
    Storage m_storage;
    std::uint64_t m_position = 0;
};

extern template class MemoryIOStorage<bytes_t>;
extern template class MemoryIOStorage<const bytes_t>;
extern template class MemoryIO<MemoryIOStorageSizeable>;
extern template class MemoryIO<MemoryIOStorage<bytes_t>>;
extern template class MemoryIO<MemoryIOStorage<const bytes_t>>;

} // namespace detail

using StringIO = Object<detail::MemoryIO<detail::MemoryIOStorageSizeable>, SimpleObjectFactory>;
using VectorIO = Object<detail::MemoryIO<detail::MemoryIOStorage<bytes_t>>, SimpleObjectFactory>;
using ReadOnlyVectorIO = Object<detail::MemoryIO<detail::MemoryIOStorage<const bytes_t>>, SimpleObjectFactory>;

// A new unbound stream in `io`; a failure (0x80000041 when memory runs out) leaves `io` alone and
// is not traced.
result_t CreateStringIO(StringIO** io) noexcept;
result_t CreateVectorIO(VectorIO** io) noexcept;
result_t CreateReadOnlyVectorIO(ReadOnlyVectorIO** io) noexcept;

} // namespace oxa::memory_io
