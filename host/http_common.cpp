#include "host/http_common.h"

#include <algorithm>

namespace wz::host {

namespace {

char LowerAscii(char character) noexcept
{
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

} // namespace

bool EqualIgnoringCase(std::string_view left, std::string_view right) noexcept
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

const std::string* FindField(const HeaderFields& fields, std::string_view name) noexcept
{
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [name](const HeaderField& field) { return EqualIgnoringCase(field.name, name); });
    return found == fields.end() ? nullptr : &found->value;
}

} // namespace wz::host
