/*
 * Scans the fields front to back; the returned pointer refers into the caller's vector and lasts
 * only while that stays unchanged.
 */
#include "host/http_common.h"

#include "host/ascii.h"

#include <algorithm>

namespace wz::host {

const std::string* FindField(const HeaderFields& fields, std::string_view name) noexcept
{
    const auto found = std::find_if(fields.begin(), fields.end(), [name](const HeaderField& field) {
        return EqualIgnoringAsciiCase(field.name, name);
    });
    return found == fields.end() ? nullptr : &found->value;
}

} // namespace wz::host
