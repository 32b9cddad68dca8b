#include "internal/platform/random.h"

#include <windows.h>
// Needs the types of windows.h.
#include <bcrypt.h>

#include <algorithm>
#include <cstddef>
#include <limits>

namespace oxa::platform {
namespace {

// One call fills at most this many bytes.
constexpr std::size_t LargestRequest = std::numeric_limits<ULONG>::max();

} // namespace

// The documented system source for keys: the system-preferred generator needs no algorithm
// handle, so nothing is opened or kept between calls.
result_t FillRandomBytes(std::span<std::uint8_t> bytes) noexcept
{
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto count = static_cast<ULONG>(std::min(bytes.size() - filled, LargestRequest));
        const NTSTATUS status = BCryptGenRandom(nullptr, bytes.data() + filled, count, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (!BCRYPT_SUCCESS(status)) {
            // A status of the native layer is no Windows error number that the mapping knows.
            return result::UnspecifiedPlatformError;
        }
        filled += count;
    }
    return result::Ok;
}

} // namespace oxa::platform
