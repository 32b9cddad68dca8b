// The meta-tag charset scan on any bytes, against the regular expression whose answers it keeps.
//
// Property: the answer is group 1 of the leftmost match of the case-insensitive expression, or
// empty when there is none. Inputs on which the expression library gives up are skipped: for those
// the scan is the only answer.
#include "facade_desktop/common/http/meta_charset.h"
#include "fuzz/check.h"
#include "fuzz/http_patterns.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto charset = wz::http::extract_meta_charset(data, data + size);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const auto expected = wz::fuzz::MetaCharsetByPattern(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!expected) {
        return 0;
    }
    wz::fuzz::Require(charset.view() == *expected, "the charset is the pattern's");
    return 0;
}
