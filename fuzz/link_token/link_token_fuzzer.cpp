// The block-page link token decoder on any text, under a fixed key.
//
// Properties: a token is refused with a framework exception and nothing else; a token that is
// accepted is exactly the one the service makes of what it decoded, so no other spelling, and no
// change to one, gets through.
#include "facade_desktop/web_site_control_facade/links/encryption_service.h"
#include "fuzz/check.h"
#include "internal/oxa/exception.h"
#include "oxa/string.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

using wz::fuzz::Require;
using wz::web_site_control::EncryptionService;

// The key of the seeds in the corpus: the bytes 0 to 15.
EncryptionService::Key CountingKey()
{
    EncryptionService::Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(i);
    }
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const EncryptionService Service(CountingKey());
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const oxa::string8_t token(std::string_view(reinterpret_cast<const char*>(data), size));
    wz::web_site_control::LinkData decoded;
    try {
        decoded = Service.Decode(token);
    } catch (const oxa::Exception&) {
        return 0;
    }
    Require(decoded.isStrictProhibitedResource <= 1, "the flag is 0 or 1");
    Require(Service.Encode(decoded) == token, "an accepted token is the service's own spelling of what it holds");
    return 0;
}
