// A storage value: a type tag and a payload, as the host's storage services read and write them.
// Tags with a "by reference" form (0x4000 added) point to a variable of the caller's that the
// service fills; the value does not own it. One thread at a time.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>

namespace oxa::detail {

namespace variant_tag {
inline constexpr std::uint32_t Empty = 0;
inline constexpr std::uint32_t Int32 = 5;
inline constexpr std::uint32_t Object = 13;
inline constexpr std::uint32_t String8 = 14;
inline constexpr std::uint32_t String16 = 15;
inline constexpr std::uint32_t Record = 17;
inline constexpr std::uint32_t Bytes = 0x1007;
inline constexpr std::uint32_t ByReference = 0x4000;
inline constexpr std::uint32_t Int32Reference = ByReference | Int32;
inline constexpr std::uint32_t String16Reference = ByReference | String16;
} // namespace variant_tag

class VariantValue
{
public:
    VariantValue() noexcept = default;
    VariantValue(const VariantValue&) = delete;
    VariantValue& operator=(const VariantValue&) = delete;
    ~VariantValue();

    // Each value takes over what it is given; a by-reference value only points to its variable.
    static VariantValue Int32(std::int32_t value) noexcept;
    static VariantValue Int32Reference(std::int32_t* variable) noexcept;
    static VariantValue Object(objptr_t<IObject> object) noexcept;
    static VariantValue String8(string8_t value) noexcept;
    static VariantValue String16(string16_t value) noexcept;
    static VariantValue String16Reference(string16_t* variable) noexcept;
    static VariantValue Record(SerObjHolder record) noexcept;
    static VariantValue Bytes(bytes_t value) noexcept;
    VariantValue(VariantValue&& other) noexcept;
    VariantValue& operator=(VariantValue&& other) noexcept;

    std::uint32_t Tag() const noexcept
    {
        return m_tag;
    }

    // The payload; a tag that does not fit throws std::bad_cast. A by-reference value answers what
    // its variable holds; one without a variable throws std::bad_cast as well.
    std::int32_t AsInt32() const;
    const string16_t& AsString16() const;
    // The 16-bit string held or pointed to; null for another tag or a reference to no variable.
    const string16_t* IfString16() const noexcept;
    // The variable of a by-reference value, for the service that fills it; null for another tag.
    std::int32_t* Int32Variable() const noexcept;
    string16_t* String16Variable() const noexcept;

    // Destroys what the payload owns (an interface reference, a string, a record, a vector) and
    // leaves the value empty.
    void Clear() noexcept;

private:
    // Takes over the payload of `other`, which is left empty; this value holds nothing.
    void TakeOver(VariantValue& other) noexcept;

    std::uint32_t m_tag = variant_tag::Empty;
    union Payload
    {
        std::int32_t int32;
        std::int32_t* int32Reference;
        IObject* object;
        string8_t string8;
        string16_t string16;
        string16_t* string16Reference;
        SerObjHolder record;
        bytes_t bytes;
        Payload() noexcept : int32(0)
        {}
        ~Payload()
        {}
    } m_payload;
};

// Empties the value when it ends, unless dismissed.
class VariantResetGuard
{
public:
    explicit VariantResetGuard(VariantValue& value) noexcept : m_value(&value)
    {}
    VariantResetGuard(const VariantResetGuard&) = delete;
    VariantResetGuard& operator=(const VariantResetGuard&) = delete;
    ~VariantResetGuard()
    {
        if (!m_dismissed) {
            m_value->Clear();
        }
    }
    void Dismiss() noexcept
    {
        m_dismissed = true;
    }

private:
    VariantValue* m_value;
    bool m_dismissed = false;
};

} // namespace oxa::detail

// Definitions.

namespace oxa::detail {

inline VariantValue::~VariantValue()
{
    Clear();
}

inline VariantValue VariantValue::Int32(std::int32_t value) noexcept
{
    VariantValue result;
    result.m_tag = variant_tag::Int32;
    result.m_payload.int32 = value;
    return result;
}

inline VariantValue VariantValue::Int32Reference(std::int32_t* variable) noexcept
{
    VariantValue result;
    result.m_tag = variant_tag::Int32Reference;
    result.m_payload.int32Reference = variable;
    return result;
}

inline VariantValue VariantValue::Object(objptr_t<IObject> object) noexcept
{
    VariantValue result;
    result.m_tag = variant_tag::Object;
    result.m_payload.object = object.Detach();
    return result;
}

inline VariantValue VariantValue::String8(string8_t value) noexcept
{
    VariantValue result;
    result.m_tag = variant_tag::String8;
    new (&result.m_payload.string8) string8_t(std::move(value));
    return result;
}

inline VariantValue VariantValue::String16(string16_t value) noexcept
{
    VariantValue result;
    result.m_tag = variant_tag::String16;
    new (&result.m_payload.string16) string16_t(std::move(value));
    return result;
}

inline VariantValue VariantValue::String16Reference(string16_t* variable) noexcept
{
    VariantValue result;
    result.m_tag = variant_tag::String16Reference;
    result.m_payload.string16Reference = variable;
    return result;
}

inline VariantValue VariantValue::Record(SerObjHolder record) noexcept
{
    VariantValue result;
    result.m_tag = variant_tag::Record;
    new (&result.m_payload.record) SerObjHolder(std::move(record));
    return result;
}

inline VariantValue VariantValue::Bytes(bytes_t value) noexcept
{
    VariantValue result;
    result.m_tag = variant_tag::Bytes;
    new (&result.m_payload.bytes) bytes_t(std::move(value));
    return result;
}

inline VariantValue::VariantValue(VariantValue&& other) noexcept
{
    TakeOver(other);
}

inline VariantValue& VariantValue::operator=(VariantValue&& other) noexcept
{
    if (this != &other) {
        Clear();
        TakeOver(other);
    }
    return *this;
}

inline std::int32_t VariantValue::AsInt32() const
{
    switch (m_tag) {
    case variant_tag::Int32:
        return m_payload.int32;
    case variant_tag::Int32Reference:
        if (m_payload.int32Reference == nullptr) {
            throw std::bad_cast();
        }
        return *m_payload.int32Reference;
    default:
        throw std::bad_cast();
    }
}

inline const string16_t& VariantValue::AsString16() const
{
    if (const string16_t* text = IfString16()) {
        return *text;
    }
    throw std::bad_cast();
}

inline const string16_t* VariantValue::IfString16() const noexcept
{
    switch (m_tag) {
    case variant_tag::String16:
        return &m_payload.string16;
    case variant_tag::String16Reference:
        return m_payload.string16Reference;
    default:
        return nullptr;
    }
}

inline std::int32_t* VariantValue::Int32Variable() const noexcept
{
    return m_tag == variant_tag::Int32Reference ? m_payload.int32Reference : nullptr;
}

inline string16_t* VariantValue::String16Variable() const noexcept
{
    return m_tag == variant_tag::String16Reference ? m_payload.string16Reference : nullptr;
}

inline void VariantValue::Clear() noexcept
{
    switch (std::exchange(m_tag, variant_tag::Empty)) {
    case variant_tag::Object:
        if (m_payload.object != nullptr) {
            m_payload.object->Release();
        }
        break;
    case variant_tag::String8:
        m_payload.string8.~string8_t();
        break;
    case variant_tag::String16:
        m_payload.string16.~string16_t();
        break;
    case variant_tag::Record:
        m_payload.record.~SerObjHolder();
        break;
    case variant_tag::Bytes:
        m_payload.bytes.~bytes_t();
        break;
    default:
        break;
    }
    m_payload.int32 = 0;
}

inline void VariantValue::TakeOver(VariantValue& other) noexcept
{
    switch (other.m_tag) {
    case variant_tag::Object:
        m_payload.object = std::exchange(other.m_payload.object, nullptr);
        break;
    case variant_tag::String8:
        new (&m_payload.string8) string8_t(std::move(other.m_payload.string8));
        break;
    case variant_tag::String16:
        new (&m_payload.string16) string16_t(std::move(other.m_payload.string16));
        break;
    case variant_tag::Record:
        new (&m_payload.record) SerObjHolder(std::move(other.m_payload.record));
        break;
    case variant_tag::Bytes:
        new (&m_payload.bytes) bytes_t(std::move(other.m_payload.bytes));
        break;
    default:
        // A plain value: its bytes are all there is to it.
        std::memcpy(static_cast<void*>(&m_payload), static_cast<const void*>(&other.m_payload), sizeof(Payload));
        break;
    }
    m_tag = other.m_tag;
    other.Clear();
}

} // namespace oxa::detail
