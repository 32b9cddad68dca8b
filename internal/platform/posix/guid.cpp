#include "internal/platform/random.h"
#include "internal/platform/system.h"

#include <cstddef>

namespace oxa::platform::system {
namespace {

// A random GUID (RFC 4122, version 4) in the layout of the system's GUID structure, whose first
// three groups are little-endian: the version is the high nibble of byte 7, the variant the top
// bits of byte 8.
constexpr std::size_t VersionByte = 7;
constexpr std::uint8_t VersionMask = 0x0F;
constexpr std::uint8_t RandomVersion = 0x40;
constexpr std::size_t VariantByte = 8;
constexpr std::uint8_t VariantMask = 0x3F;
constexpr std::uint8_t Rfc4122Variant = 0x80;

} // namespace

result_t CreateGuid(Guid& guid) noexcept
{
    Guid bytes{};
    if (const result_t code = FillRandomBytes(bytes); Failed(code)) {
        return code;
    }
    bytes[VersionByte] = static_cast<std::uint8_t>((bytes[VersionByte] & VersionMask) | RandomVersion);
    bytes[VariantByte] = static_cast<std::uint8_t>((bytes[VariantByte] & VariantMask) | Rfc4122Variant);
    guid = bytes;
    return result::Ok;
}

} // namespace oxa::platform::system
