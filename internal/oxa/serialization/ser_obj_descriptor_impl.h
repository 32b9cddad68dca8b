// The operations behind a descriptor: the operations object of a record type and the helpers of
// the containers in records, through which a host service creates, copies, destroys and walks a
// record that it knows only by its descriptor. Each is one constant object per type, with no
// data but its virtual table, made when the module loads. Stateless; any thread.
#pragma once

#include "internal/oxa/boundary.h"
#include "oxa/allocator.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "oxa/vector.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>

namespace oxa {

// Names the descriptor cell of a described record type. A record's header specializes it with
// OXA_SER_RECORD (record_descriptor.h); the primary template stays undefined.
template <class Record>
struct SerRecordTraits;

// A record type with a type ID and a descriptor cell (which may be empty: a type that is known
// only by its ID).
template <class T>
concept DescribedRecord = requires {
    { T::TypeId } -> std::convertible_to<type_id_t>;
    { SerRecordTraits<T>::Cell } -> std::convertible_to<const SerObjDescriptor*>;
};

template <class Record>
class SerObjDescriptorImpl final : public SerObjDescriptorHelper
{
public:
    constexpr SerObjDescriptorImpl() noexcept = default;

    result_t Construct(void* place, const void* source) const noexcept override
    {
        if (place == nullptr) {
            return result::Ok;
        }
        return AtBoundarySilently([&] {
            if (source == nullptr) {
                new (place) Record();
            } else {
                new (place) Record(*static_cast<const Record*>(source));
            }
        });
    }

    void* Create(const void* source, IAllocator* allocator) const noexcept override
    {
        void* place = nullptr;
        try {
            place = AllocateMemory(allocator, sizeof(Record));
        } catch (...) {
            return nullptr;
        }
        if (Failed(Construct(place, source))) {
            FreeMemory(allocator, place);
            return nullptr;
        }
        return place;
    }

    void Destroy(void* object) const noexcept override
    {
        if (object != nullptr) {
            static_cast<Record*>(object)->~Record();
        }
    }

    result_t Assign(const void* source, void* destination) const noexcept override
    {
        if (source == nullptr || destination == nullptr) {
            return result::InvalidArgument;
        }
        return AtBoundarySilently([&] { *static_cast<Record*>(destination) = *static_cast<const Record*>(source); });
    }

    bool Reserved4() const noexcept override
    {
        return false;
    }
};

namespace detail {

// What a container helper needs to know of its container type.
template <class Container>
struct SerContainer;

template <class T>
struct SerContainer<types::vector_t<T>>
{
    using Element = T;
    static constexpr bool Fixed = false;

    static std::uint32_t Size(const types::vector_t<T>& container) noexcept
    {
        return container.size();
    }
    static T* Data(types::vector_t<T>& container) noexcept
    {
        return container.data();
    }
};

template <class T, std::size_t N>
struct SerContainer<std::array<T, N>>
{
    using Element = T;
    static constexpr bool Fixed = true;

    static constexpr std::uint32_t Size(const std::array<T, N>& /*container*/) noexcept
    {
        return N;
    }
    static T* Data(std::array<T, N>& container) noexcept
    {
        return container.data();
    }
};

template <class T, std::size_t N>
struct SerContainer<T[N]>
{
    using Element = T;
    static constexpr bool Fixed = true;

    static constexpr std::uint32_t Size(const T (& /*container*/)[N]) noexcept
    {
        return N;
    }
    static T* Data(T (&container)[N]) noexcept
    {
        return container;
    }
};

} // namespace detail

// The helper of a vector (`oxa::types::vector_t`) or a fixed array (`std::array` or a plain
// array) of scalars, strings or records.
template <class Container>
class SerVectorHelperImpl final : public SerVectorHelper
{
    using Traits = detail::SerContainer<Container>;
    using Element = typename Traits::Element;

public:
    constexpr SerVectorHelperImpl() noexcept = default;

    result_t Resize(void* container, std::uint32_t count) const noexcept override
    {
        if (container == nullptr) {
            return result::InvalidArgument;
        }
        if constexpr (Traits::Fixed) {
            return count == Traits::Size(*static_cast<Container*>(container)) ? result::Ok : result::Unexpected;
        } else {
            return AtBoundarySilently([&] { static_cast<Container*>(container)->resize(count); });
        }
    }

    result_t GetSize(const void* container, std::uint32_t* count) const noexcept override
    {
        if (container == nullptr || count == nullptr) {
            return result::InvalidArgument;
        }
        *count = Traits::Size(*static_cast<const Container*>(container));
        return result::Ok;
    }

    result_t GetElement(void* container, std::uint32_t index, void** address) const noexcept override
    {
        if (container == nullptr || address == nullptr) {
            return result::InvalidArgument;
        }
        auto& elements = *static_cast<Container*>(container);
        if (index >= Traits::Size(elements)) {
            return result::InvalidArgument;
        }
        *address = Traits::Data(elements) + index;
        return result::Ok;
    }

    result_t GetElementDescriptor(const SerObjDescriptor** descriptor) const noexcept override
    {
        if (descriptor == nullptr) {
            return result::InvalidArgument;
        }
        *descriptor = nullptr;
        if constexpr (DescribedRecord<Element>) {
            *descriptor = SerRecordTraits<Element>::Cell;
        }
        return *descriptor == nullptr ? result::NotFound : result::Ok;
    }

    result_t GetElementSize(std::uint32_t* size) const noexcept override
    {
        if (size == nullptr) {
            return result::InvalidArgument;
        }
        *size = sizeof(Element);
        return result::Ok;
    }
};

// The placeholder helper (for `void`): every operation answers 0x80000042.
template <class Unused>
class NoSerVectorHelperImpl final : public SerVectorHelper
{
public:
    constexpr NoSerVectorHelperImpl() noexcept = default;

    result_t Resize(void* /*container*/, std::uint32_t /*count*/) const noexcept override
    {
        return result::NotSupported;
    }
    result_t GetSize(const void* /*container*/, std::uint32_t* /*count*/) const noexcept override
    {
        return result::NotSupported;
    }
    result_t GetElement(void* /*container*/, std::uint32_t /*index*/, void** /*address*/) const noexcept override
    {
        return result::NotSupported;
    }
    result_t GetElementDescriptor(const SerObjDescriptor** /*descriptor*/) const noexcept override
    {
        return result::NotSupported;
    }
    result_t GetElementSize(std::uint32_t* /*size*/) const noexcept override
    {
        return result::NotSupported;
    }
};

// The one operations object of each record type, and the one helper of each container type.
template <class Record>
inline constexpr SerObjDescriptorImpl<Record> SerObjOperations{};
template <class Container>
inline constexpr SerVectorHelperImpl<Container> SerVectorHelpers{};
inline constexpr NoSerVectorHelperImpl<void> NoSerVectorHelper{};

} // namespace oxa
