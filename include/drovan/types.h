// The words that every drovan structure and operation shares: type IDs and drovan result codes.
// A drovan result code is negative on failure; its values are the host framework's own.
#pragma once

#include <array>
#include <cstdint>

namespace drovan {

using type_id_t = std::uint32_t;
using error_t = std::int32_t;

// The type ID of cSerializable: every structure is based on it.
inline constexpr type_id_t AnyTypeId = 0xFFFFFFFF;

namespace error {

inline constexpr error_t Ok = 0;
inline constexpr error_t OutOfMemory = static_cast<error_t>(0x80000041U);
// A null argument, or an object of another family than the one asked for.
inline constexpr error_t InvalidArgument = static_cast<error_t>(0x80000046U);
// The source of a copy shares no drovan base with the target.
inline constexpr error_t NotAssignable = static_cast<error_t>(0x8000005DU);
// No drovan root has been set, or a routine of the root could not be found.
inline constexpr error_t NoRoot = static_cast<error_t>(0x8000006BU);
// A strict copy from a source that is not of the target's own family.
inline constexpr error_t StrictTypeMismatch = static_cast<error_t>(0x800000C0U);

} // namespace error

#pragma pack(push, 4)

// A GUID as Windows lays it out: the first three members little-endian, then 8 bytes as they are.
struct Guid
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const Guid&, const Guid&) = default;
};

#pragma pack(pop)

static_assert(sizeof(Guid) == 16);

constexpr bool Failed(error_t code) noexcept
{
    return code < 0;
}

constexpr bool Succeeded(error_t code) noexcept
{
    return code >= 0;
}

} // namespace drovan
