#include "internal/platform/guid.h"

#include "internal/platform/random.h"
#include "replaceable.h"

#include <cstddef>
#include <functional>
#include <utility>

namespace oxa::platform {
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

Replaceable<result_t(Guid&)> g_create;

// The replacement that always succeeds with the GUIDs of `create`; none for an empty one.
std::function<result_t(Guid&)> Answering(std::function<Guid()> create)
{
    if (!create) {
        return {};
    }
    return [create = std::move(create)](Guid& guid) {
        guid = create();
        return result::Ok;
    };
}

} // namespace

result_t CreateGuid(Guid& guid) noexcept
{
    if (const auto replacement = g_create.Current()) {
        return (*replacement)(guid);
    }
    Guid bytes{};
    if (const result_t code = FillRandomBytes(bytes); Failed(code)) {
        return code;
    }
    bytes[VersionByte] = static_cast<std::uint8_t>((bytes[VersionByte] & VersionMask) | RandomVersion);
    bytes[VariantByte] = static_cast<std::uint8_t>((bytes[VariantByte] & VariantMask) | Rfc4122Variant);
    guid = bytes;
    return result::Ok;
}

GuidOverride::GuidOverride(std::function<Guid()> create) : GuidOverride(Answering(std::move(create)))
{}

GuidOverride::GuidOverride(std::function<result_t(Guid&)> answer)
{
    g_create.Replace(std::move(answer));
}

GuidOverride::~GuidOverride()
{
    g_create.Replace({});
}

} // namespace oxa::platform
