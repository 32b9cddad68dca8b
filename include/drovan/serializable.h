// The base of every drovan structure and the one rule by which structures copy each other.
//
// A drovan structure passes between the module and the host by address and is read by its type
// ID, so its layout is a binary format: on 32-bit x86 the table pointer is at 0, the header word
// at 4, and every field at the offset the host expects. Structures are packed to 4 and have no
// virtual destructor: the host destroys its own objects through its type records, and the module
// destroys what it built as the type it built. Members live on the drovan heap (root.h).
//
// A structure names its type ID, its drovan base and its fields, and inherits the twelve virtual
// operations from Structure:
//
//   struct cDrEnabledString16 : Structure<cDrEnabledString16, cTaskSettings, 0x3DBCCB75>
//   {
//       std::uint32_t enabled = 0;
//       cDrString16 value;
//
//       static constexpr auto Fields()
//       {
//           return std::tuple{&cDrEnabledString16::enabled, &cDrEnabledString16::value};
//       }
//   };
//
// Assign(source, strict, probe): when the source is based on the target's own type, copy every
// field of the target and its bases (with probe: copy nothing) and answer the first failure of a
// member copy, or 0; otherwise a strict copy fails with error::StrictTypeMismatch, and a lax one
// is handed to the drovan base, down to cSerializable, which answers error::NotAssignable. A
// Sealed structure answers IsBasedOn only for itself and cSerializable and never falls back.
//
// Copy construction copies every field but the header word, which a new object always starts at
// 1; a member that cannot be copied throws the heap's failure (ThrowFailure). Move construction
// takes the members over and cannot fail. A structure is used by one thread at a time.
#pragma once

#include "drovan/types.h"

#include <concepts>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace drovan {

#pragma pack(push, 4)

struct cSerializable
{
    static constexpr type_id_t TypeId = AnyTypeId;

    cSerializable() noexcept = default;
    // A copy is a new object: the header word is never transferred.
    cSerializable(const cSerializable& /*other*/) noexcept
    {}
    cSerializable(cSerializable&& /*other*/) noexcept
    {}
    cSerializable& operator=(const cSerializable&) = delete;
    cSerializable& operator=(cSerializable&&) = delete;

    // Slot 0.
    virtual type_id_t GetTypeId() const noexcept;
    // Slot 1: whether the structure is of type `typeId` or derived from it.
    virtual bool IsBasedOn(type_id_t typeId) const noexcept;
    // Slot 2: see above. cSerializable itself copies nothing: error::NotAssignable.
    virtual error_t Assign(const cSerializable* source, bool strict, bool probe) noexcept;
    // Slot 3: `destination`'s Assign with this object, `strict` and no probe.
    virtual error_t CopyTo(cSerializable* destination, bool strict) const noexcept;
    // Slot 4: the size of the structure in bytes.
    virtual std::uint32_t SizeOf() const noexcept;
    virtual std::uint32_t Reserved5() const noexcept;
    virtual void Reserved6() noexcept;
    // Slot 7: rebuilds the object in place through its type's record at the root, keeping the
    // header word; without a record, answers what FindType answered and leaves the object alone.
    virtual error_t Reset() noexcept;
    virtual void Reserved8() noexcept;
    virtual void Reserved9() noexcept;
    virtual std::uint32_t Reserved10() const noexcept;
    virtual std::uint32_t Reserved11() const noexcept;

    // Every constructor sets it to 1.
    std::uint32_t header = 1;

protected:
    ~cSerializable() = default;
};

#pragma pack(pop)

#if UINTPTR_MAX == 0xFFFFFFFFU
static_assert(sizeof(cSerializable) == 8);
#endif

// Whether a structure answers IsBasedOn for its drovan bases and falls back to them in Assign.
enum class Lineage : std::uint8_t
{
    Open,
    Sealed,
};

namespace detail {

template <class T>
concept AssignableMember = requires(T& target, const T& source) {
    { target.Assign(source) } noexcept -> std::same_as<error_t>;
};

// Copies one field: an embedded structure field by field, a string, list or owned object by its
// own Assign, anything else (words, byte blocks, GUIDs) by value.
template <class T>
error_t AssignField(T& target, const T& source) noexcept
{
    if constexpr (std::is_base_of_v<cSerializable, T>) {
        return target.AssignFields(source);
    } else if constexpr (AssignableMember<T>) {
        return target.Assign(source);
    } else {
        static_assert(std::is_trivially_copyable_v<T>, "a field is a structure, a drovan member or a plain value");
        target = source;
        return error::Ok;
    }
}

// Copies the field `field` of `source` into `target`. A plain value is copied as bytes: in a
// structure packed to 4 a 64-bit member may sit off its natural alignment, and no reference to it
// may be formed.
template <class Object, class T, class Owner>
error_t AssignMember(Object& target, const Object& source, T Owner::* field) noexcept
{
    if constexpr (std::is_base_of_v<cSerializable, T> || AssignableMember<T>) {
        return AssignField(target.*field, source.*field);
    } else {
        static_assert(std::is_trivially_copyable_v<T>, "a field is a structure, a drovan member or a plain value");
        std::memcpy(static_cast<void*>(&(target.*field)), static_cast<const void*>(&(source.*field)), sizeof(T));
        return error::Ok;
    }
}

} // namespace detail

template <class Self, class Base, type_id_t Id, Lineage Kind = Lineage::Open>
struct Structure : Base
{
    static_assert(std::is_base_of_v<cSerializable, Base>);

    static constexpr type_id_t TypeId = Id;
    using DrovanBase = Base;

    type_id_t GetTypeId() const noexcept override
    {
        return Id;
    }

    bool IsBasedOn(type_id_t typeId) const noexcept override
    {
        if constexpr (Kind == Lineage::Sealed) {
            return typeId == Id || typeId == AnyTypeId;
        } else {
            return typeId == Id || Base::IsBasedOn(typeId);
        }
    }

    error_t Assign(const cSerializable* source, bool strict, bool probe) noexcept override
    {
        if (source == nullptr) {
            return error::InvalidArgument;
        }
        if (source->IsBasedOn(Id)) {
            return probe ? error::Ok : AssignFields(static_cast<const Self&>(*source));
        }
        if (strict) {
            return error::StrictTypeMismatch;
        }
        if constexpr (Kind == Lineage::Sealed || std::is_same_v<Base, cSerializable>) {
            return error::NotAssignable;
        } else {
            return Base::Assign(source, false, probe);
        }
    }

    error_t CopyTo(cSerializable* destination, bool strict) const noexcept override
    {
        if (destination == nullptr) {
            return error::InvalidArgument;
        }
        return destination->Assign(this, strict, false);
    }

    std::uint32_t SizeOf() const noexcept override
    {
        return static_cast<std::uint32_t>(sizeof(Self));
    }

    // Copies the fields of this structure and its bases from `source`, all but the header word,
    // in field order; stops at the first failure, which leaves the target whole and destroyable.
    error_t AssignFields(const Self& source) noexcept
    {
        if constexpr (!std::is_same_v<Base, cSerializable>) {
            static_assert(!std::is_same_v<decltype(Self::Fields()), decltype(Base::Fields())>,
                          "every structure names its own fields");
            if (const error_t code = Base::AssignFields(source); Failed(code)) {
                return code;
            }
        }
        auto& self = static_cast<Self&>(*this);
        error_t code = error::Ok;
        std::apply(
            [&](auto... fields) {
                static_cast<void>(((code = detail::AssignMember(self, source, fields), Succeeded(code)) && ...));
            },
            Self::Fields());
        return code;
    }

protected:
    ~Structure() = default;

private:
    // Only the structure itself builds its Structure part.
    friend Self;
    Structure() noexcept = default;
    Structure(const Structure&) = default;
    Structure(Structure&&) noexcept = default;
};

} // namespace drovan
