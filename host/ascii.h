// ASCII case for the words of protocols (header field names, host names): only A to Z and a to z
// change case, whatever the locale. Any thread.
#pragma once

#include <algorithm>
#include <string_view>

namespace wz::host {

template <class C>
constexpr C LowerAscii(C character) noexcept
{
    return character >= 'A' && character <= 'Z' ? static_cast<C>(character - 'A' + 'a') : character;
}

constexpr bool EqualIgnoringAsciiCase(std::string_view left, std::string_view right) noexcept
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

} // namespace wz::host
