// The process's one drovan root, the object through which drovan code reaches the host's
// framework. It is never destroyed: a module keeps its address for as long as it is loaded.
//
// Its heap takes blocks from malloc and counts the live ones; it can fail a chosen request with
// error::OutOfMemory. Counting starts anew with each DrovanHost (Reset): blocks left from before
// count no more, though they can still be freed or grown. Its type registry builds, copies,
// resets and frees the structures of host/drovan_structures.h; those without a default
// constructor are known to FreeObject alone. ResolveExport gives the routines of
// host/drovan_routines.h and can be told to fail.
//
// Any thread may call it; the heap and the switches are guarded. A structure is built, copied and
// freed by one thread at a time, as everywhere in drovan.
#pragma once

#include "drovan/root.h"
#include "drovan/serializable.h"
#include "drovan/types.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace wz::host {

class DrovanRoot final : public ::drovan::cRoot
{
public:
    static DrovanRoot& Instance() noexcept;

    DrovanRoot(const DrovanRoot&) = delete;
    DrovanRoot& operator=(const DrovanRoot&) = delete;

    // Starts counting anew and clears every switch.
    void Reset() noexcept;
    // Blocks allocated since the last Reset and not freed yet.
    std::size_t LiveBlocks() const;
    // Alloc, Realloc and the allocations of CreateObject and CopyObject since the last Reset.
    std::uint32_t HeapRequests() const;
    // The bytes that the last of those requests asked for, granted or not; 0 before any.
    std::uint32_t LastHeapRequestSize() const;
    // The `nth` heap request from now (1: the next) answers error::OutOfMemory; 0 fails none.
    void FailHeapRequest(std::uint32_t nth);
    // ResolveExport answers `code` from now on; 0 resolves again.
    void FailResolve(::drovan::error_t code) noexcept;

    // Slots of both interfaces that the module never calls.
    void Reserved0() noexcept override;
    void Reserved1() noexcept override;
    void Reserved2() noexcept override;
    void Reserved3() noexcept override;
    void Reserved4() noexcept override;
    void Reserved5() noexcept override;
    void Reserved6() noexcept override;
    void Reserved7() noexcept override;
    void Reserved8() noexcept override;
    void Reserved9() noexcept override;
    void Reserved10() noexcept override;
    void Reserved11() noexcept override;
    void Reserved12() noexcept override;
    void Reserved13() noexcept override;
    void Reserved14() noexcept override;
    void Reserved15() noexcept override;
    void Reserved16() noexcept override;
    void Reserved17() noexcept override;
    void Reserved18() noexcept override;
    void Reserved19() noexcept override;
    void Reserved20() noexcept override;
    void Reserved21() noexcept override;
    void Reserved22() noexcept override;
    void Reserved23() noexcept override;
    void Reserved24() noexcept override;
    void Reserved25() noexcept override;
    void Reserved26() noexcept override;
    void Reserved27() noexcept override;
    void Reserved28() noexcept override;
    void Reserved29() noexcept override;
    void Reserved30() noexcept override;
    void Reserved31() noexcept override;
    void Reserved32() noexcept override;
    void Reserved33() noexcept override;
    void Reserved34() noexcept override;
    void Reserved35() noexcept override;
    void Reserved36() noexcept override;
    void Reserved37() noexcept override;
    void Reserved38() noexcept override;
    void Reserved39() noexcept override;
    void Reserved40() noexcept override;
    void Reserved41() noexcept override;
    void Reserved42() noexcept override;
    void Reserved43() noexcept override;
    void Reserved44() noexcept override;
    void Reserved45() noexcept override;
    void Reserved46() noexcept override;
    void Reserved47() noexcept override;
    void Reserved48() noexcept override;
    void Reserved49() noexcept override;
    void Reserved50() noexcept override;
    void Reserved51() noexcept override;

    // IDrovanRoot.
    ::drovan::error_t ResolveExport(void** routine, std::uint32_t moduleNumber, std::uint32_t routineId,
                                    std::uint32_t reserved) noexcept override;
    ::drovan::error_t FindType(const ::drovan::DrovanTypeRecord** record, ::drovan::type_id_t typeId) noexcept override;
    ::drovan::error_t CreateObject(::drovan::type_id_t typeId, ::drovan::cSerializable** object) noexcept override;
    ::drovan::error_t FreeObject(::drovan::cSerializable* object) noexcept override;
    ::drovan::error_t CopyObject(::drovan::cSerializable** object,
                                 const ::drovan::cSerializable* source) noexcept override;

    // IDrovanHeap.
    ::drovan::error_t Alloc(void** block, std::uint32_t size) noexcept override;
    ::drovan::error_t Realloc(void** block, void* old, std::uint32_t size) noexcept override;
    ::drovan::error_t Free(void* block) noexcept override;

    // Whether `block` is a live block of this heap.
    bool Owns(void* block) const noexcept;

private:
    DrovanRoot() = default;
    ~DrovanRoot() = default;

    // Counts one heap request for `size` bytes; false when it is the one to fail. Call with the
    // lock held.
    bool Admit(std::uint32_t size) noexcept;

    mutable std::mutex m_mutex;
    // Each live block, with the count it was allocated in.
    std::unordered_map<void*, std::uint64_t> m_blocks;
    std::uint64_t m_generation = 0;
    std::size_t m_liveBlocks = 0;
    std::uint32_t m_requests = 0;
    std::uint32_t m_failingRequest = 0;
    std::uint32_t m_lastRequestSize = 0;
    std::atomic<::drovan::error_t> m_resolveFailure{::drovan::error::Ok};
};

} // namespace wz::host
