#include "host/drovan_root.h"

#include "host/drovan_routines.h"
#include "host/drovan_structures.h"
#include "internal/oxa/boundary.h"

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace wz::host {

namespace {

using ::drovan::error_t;
namespace error = ::drovan::error;

// The framework's answer for a type or a routine that it does not know.
constexpr auto NotFound = static_cast<error_t>(0x8000D002U);

// Only the heap's own sizes reach malloc: a request for nothing still gets a block of its own.
std::size_t BlockSize(std::uint32_t size) noexcept
{
    return size == 0 ? 1 : size;
}

// A block from malloc that goes back to free unless it is released.
struct FreeBlock
{
    void operator()(void* block) const noexcept
    {
        std::free(block);
    }
};
using MallocBlock = std::unique_ptr<void, FreeBlock>;

// Builds a default S in `memory`; a constructor that throws (one that calls the host's routines)
// answers its code.
template <class S>
error_t ConstructIn(void* memory, S*& built) noexcept
{
    return oxa::AtBoundarySilently([&] { built = new (memory) S(); });
}

template <class S>
class TypeOperations final : public ::drovan::IDrovanTypeOperations
{
public:
    error_t Construct(void* memory, std::uint32_t /*reserved*/) noexcept override
    {
        if (memory == nullptr) {
            return error::InvalidArgument;
        }
        S* built = nullptr;
        return ConstructIn(memory, built);
    }
    void Reserved1() noexcept override
    {}
    error_t Destruct(::drovan::cSerializable* object) noexcept override
    {
        if (object == nullptr) {
            return error::InvalidArgument;
        }
        // Destroyed as the type the record is of; the qualified call says so.
        static_cast<S*>(object)->S::~S();
        return error::Ok;
    }
};

// The record of S; its first two host words are the type ID and the size.
template <class S>
const ::drovan::DrovanTypeRecord& RecordOf() noexcept
{
    static TypeOperations<S> operations;
    static const ::drovan::DrovanTypeRecord Record{{S::TypeId, static_cast<std::uint32_t>(sizeof(S)), 0, 0},
                                                   &operations};
    return Record;
}

template <class S>
error_t Create(DrovanRoot& root, ::drovan::cSerializable*& object) noexcept
{
    void* memory = nullptr;
    if (const error_t code = root.Alloc(&memory, static_cast<std::uint32_t>(sizeof(S))); ::drovan::Failed(code)) {
        return code;
    }
    S* built = nullptr;
    if (const error_t code = ConstructIn(memory, built); ::drovan::Failed(code)) {
        root.Free(memory);
        return code;
    }
    object = built;
    return error::Ok;
}

template <class S>
error_t Destroy(DrovanRoot& root, S* object) noexcept
{
    // An object that the root did not make is not the root's to free.
    if (!root.Owns(object)) {
        return error::InvalidArgument;
    }
    object->S::~S();
    return root.Free(object);
}

} // namespace

DrovanRoot& DrovanRoot::Instance() noexcept
{
    // Never destroyed: a module may still hold the root while the process's statics go.
    alignas(DrovanRoot) static std::byte storage[sizeof(DrovanRoot)];
    static DrovanRoot* const Root = new (storage) DrovanRoot();
    return *Root;
}

void DrovanRoot::Reset() noexcept
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_generation;
        m_liveBlocks = 0;
        m_requests = 0;
        m_failingRequest = 0;
        m_lastRequestSize = 0;
    }
    m_resolveFailure = error::Ok;
}

std::size_t DrovanRoot::LiveBlocks() const
{
    const std::lock_guard lock(m_mutex);
    return m_liveBlocks;
}

std::uint32_t DrovanRoot::HeapRequests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::uint32_t DrovanRoot::LastHeapRequestSize() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastRequestSize;
}

void DrovanRoot::FailHeapRequest(std::uint32_t nth)
{
    const std::lock_guard lock(m_mutex);
    m_failingRequest = nth == 0 ? 0 : m_requests + nth;
}

void DrovanRoot::FailResolve(error_t code) noexcept
{
    m_resolveFailure = code;
}

void DrovanRoot::Reserved0() noexcept
{}
void DrovanRoot::Reserved1() noexcept
{}
void DrovanRoot::Reserved2() noexcept
{}
void DrovanRoot::Reserved3() noexcept
{}
void DrovanRoot::Reserved4() noexcept
{}
void DrovanRoot::Reserved5() noexcept
{}
void DrovanRoot::Reserved6() noexcept
{}
void DrovanRoot::Reserved7() noexcept
{}
void DrovanRoot::Reserved8() noexcept
{}
void DrovanRoot::Reserved9() noexcept
{}
void DrovanRoot::Reserved10() noexcept
{}
void DrovanRoot::Reserved11() noexcept
{}
void DrovanRoot::Reserved12() noexcept
{}
void DrovanRoot::Reserved13() noexcept
{}
void DrovanRoot::Reserved14() noexcept
{}
void DrovanRoot::Reserved15() noexcept
{}
void DrovanRoot::Reserved16() noexcept
{}
void DrovanRoot::Reserved17() noexcept
{}
void DrovanRoot::Reserved18() noexcept
{}
void DrovanRoot::Reserved19() noexcept
{}
void DrovanRoot::Reserved20() noexcept
{}
void DrovanRoot::Reserved21() noexcept
{}
void DrovanRoot::Reserved22() noexcept
{}
void DrovanRoot::Reserved23() noexcept
{}
void DrovanRoot::Reserved24() noexcept
{}
void DrovanRoot::Reserved25() noexcept
{}
void DrovanRoot::Reserved26() noexcept
{}
void DrovanRoot::Reserved27() noexcept
{}
void DrovanRoot::Reserved28() noexcept
{}
void DrovanRoot::Reserved29() noexcept
{}
void DrovanRoot::Reserved30() noexcept
{}
void DrovanRoot::Reserved31() noexcept
{}
void DrovanRoot::Reserved32() noexcept
{}
void DrovanRoot::Reserved33() noexcept
{}
void DrovanRoot::Reserved34() noexcept
{}
void DrovanRoot::Reserved35() noexcept
{}
void DrovanRoot::Reserved36() noexcept
{}
void DrovanRoot::Reserved37() noexcept
{}
void DrovanRoot::Reserved38() noexcept
{}
void DrovanRoot::Reserved39() noexcept
{}
void DrovanRoot::Reserved40() noexcept
{}
void DrovanRoot::Reserved41() noexcept
{}
void DrovanRoot::Reserved42() noexcept
{}
void DrovanRoot::Reserved43() noexcept
{}
void DrovanRoot::Reserved44() noexcept
{}
void DrovanRoot::Reserved45() noexcept
{}
void DrovanRoot::Reserved46() noexcept
{}
void DrovanRoot::Reserved47() noexcept
{}
void DrovanRoot::Reserved48() noexcept
{}
void DrovanRoot::Reserved49() noexcept
{}
void DrovanRoot::Reserved50() noexcept
{}
void DrovanRoot::Reserved51() noexcept
{}

error_t DrovanRoot::ResolveExport(void** routine, std::uint32_t moduleNumber, std::uint32_t routineId,
                                  std::uint32_t reserved) noexcept
{
    if (routine == nullptr) {
        return error::InvalidArgument;
    }
    *routine = nullptr;
    if (reserved != 0) {
        return error::InvalidArgument;
    }
    if (const error_t failure = m_resolveFailure.load(); failure != error::Ok) {
        return failure;
    }
    void* const found = FindExportedRoutine(moduleNumber, routineId);
    if (found == nullptr) {
        return NotFound;
    }
    *routine = found;
    return error::Ok;
}

error_t DrovanRoot::FindType(const ::drovan::DrovanTypeRecord** record, ::drovan::type_id_t typeId) noexcept
{
    if (record == nullptr) {
        return error::InvalidArgument;
    }
    *record = nullptr;
    VisitStructureType(typeId, [&]<class S>() {
        if constexpr (std::is_default_constructible_v<S>) {
            *record = &RecordOf<S>();
        }
    });
    return *record == nullptr ? NotFound : error::Ok;
}

error_t DrovanRoot::CreateObject(::drovan::type_id_t typeId, ::drovan::cSerializable** object) noexcept
{
    if (object == nullptr) {
        return error::InvalidArgument;
    }
    *object = nullptr;
    error_t code = NotFound;
    VisitStructureType(typeId, [&]<class S>() {
        if constexpr (std::is_default_constructible_v<S>) {
            code = Create<S>(*this, *object);
        }
    });
    return code;
}

error_t DrovanRoot::FreeObject(::drovan::cSerializable* object) noexcept
{
    if (object == nullptr) {
        return error::InvalidArgument;
    }
    error_t code = NotFound;
    VisitStructureType(object->GetTypeId(), [&]<class S>() { code = Destroy(*this, static_cast<S*>(object)); });
    return code;
}

error_t DrovanRoot::CopyObject(::drovan::cSerializable** object, const ::drovan::cSerializable* source) noexcept
{
    if (object == nullptr || source == nullptr) {
        return error::InvalidArgument;
    }
    const bool created = *object == nullptr;
    if (created) {
        if (const error_t code = CreateObject(source->GetTypeId(), object); ::drovan::Failed(code)) {
            return code;
        }
    }
    const error_t code = (*object)->Assign(source, false, false);
    // A copy that the root began and could not finish is not handed out half made.
    if (::drovan::Failed(code) && created) {
        FreeObject(*object);
        *object = nullptr;
    }
    return code;
}

error_t DrovanRoot::Alloc(void** block, std::uint32_t size) noexcept
{
    if (block == nullptr) {
        return error::InvalidArgument;
    }
    *block = nullptr;
    // A registry that cannot grow answers error::OutOfMemory at the boundary, and the block that it
    // could not record goes back to malloc.
    return oxa::AtBoundarySilently([&]() -> error_t {
        const std::lock_guard lock(m_mutex);
        if (!Admit(size)) {
            return error::OutOfMemory;
        }
        MallocBlock allocated(std::malloc(BlockSize(size)));
        if (allocated == nullptr) {
            return error::OutOfMemory;
        }
        m_blocks.emplace(allocated.get(), m_generation);
        ++m_liveBlocks;
        *block = allocated.release();
        return error::Ok;
    });
}

error_t DrovanRoot::Realloc(void** block, void* old, std::uint32_t size) noexcept
{
    if (block == nullptr) {
        return error::InvalidArgument;
    }
    if (old == nullptr) {
        return Alloc(block, size);
    }
    // The caller's pointer is left alone on failure: it may be the one that holds `old`.
    const std::lock_guard lock(m_mutex);
    auto entry = m_blocks.extract(old);
    if (entry.empty()) {
        return error::InvalidArgument;
    }
    void* const grown = Admit(size) ? std::realloc(old, BlockSize(size)) : nullptr;
    if (grown == nullptr) {
        m_blocks.insert(std::move(entry));
        return error::OutOfMemory;
    }
    if (entry.mapped() == m_generation) {
        --m_liveBlocks;
    }
    entry.key() = grown;
    entry.mapped() = m_generation;
    m_blocks.insert(std::move(entry));
    ++m_liveBlocks;
    *block = grown;
    return error::Ok;
}

error_t DrovanRoot::Free(void* block) noexcept
{
    if (block == nullptr) {
        return error::Ok;
    }
    const std::lock_guard lock(m_mutex);
    const auto found = m_blocks.find(block);
    if (found == m_blocks.end()) {
        return error::InvalidArgument;
    }
    if (found->second == m_generation) {
        --m_liveBlocks;
    }
    m_blocks.erase(found);
    std::free(block);
    return error::Ok;
}

bool DrovanRoot::Owns(void* block) const noexcept
{
    const std::lock_guard lock(m_mutex);
    return m_blocks.contains(block);
}

bool DrovanRoot::Admit(std::uint32_t size) noexcept
{
    ++m_requests;
    m_lastRequestSize = size;
    return m_failingRequest == 0 || m_requests != m_failingRequest;
}

} // namespace wz::host
