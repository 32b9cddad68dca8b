#include "internal/platform/path_text.h"

namespace oxa::platform {
namespace {

constexpr char16_t HighSurrogateFirst = 0xD800;
constexpr char16_t LowSurrogateFirst = 0xDC00;
constexpr char16_t LowSurrogateLast = 0xDFFF;
constexpr char32_t SupplementaryFirst = 0x10000;
constexpr int SurrogateBits = 10;

bool IsHighSurrogate(char16_t unit) noexcept
{
    return unit >= HighSurrogateFirst && unit < LowSurrogateFirst;
}

bool IsLowSurrogate(char16_t unit) noexcept
{
    return unit >= LowSurrogateFirst && unit <= LowSurrogateLast;
}

} // namespace

bool ReadPathCharacter(std::u16string_view path, std::size_t& index, char32_t& character) noexcept
{
    const char16_t unit = path[index++];
    if (unit == u'\0' || IsLowSurrogate(unit)) {
        return false;
    }
    if (!IsHighSurrogate(unit)) {
        character = unit;
        return true;
    }
    if (index == path.size() || !IsLowSurrogate(path[index])) {
        return false;
    }
    const char16_t low = path[index++];
    character = SupplementaryFirst + ((static_cast<char32_t>(unit - HighSurrogateFirst) << SurrogateBits) |
                                      static_cast<char32_t>(low - LowSurrogateFirst));
    return true;
}

} // namespace oxa::platform
