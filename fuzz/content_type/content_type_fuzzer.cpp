// The Content-Type cracker on any bytes, against the regular expression whose answers it keeps.
//
// Property: the media type and the charset are those that the expression's groups give when the
// whole value matches, and otherwise the trimmed text before the first ";" and no charset. Inputs
// on which the expression library gives up are skipped: for those the scan is the only answer.
#include "facade_desktop/common/http/content_type_cracker.h"
#include "fuzz/check.h"
#include "fuzz/http_patterns.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    const auto fields = wz::http::ContentTypeCracker().Crack(value);
    const auto expected = wz::fuzz::CrackByPattern(value);
    if (!expected) {
        return 0;
    }
    wz::fuzz::Require(fields.mediaType.view() == expected->mediaType, "the media type is the pattern's");
    wz::fuzz::Require(fields.charset.view() == expected->charset, "the charset is the pattern's");
    return 0;
}
