#include "internal/platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>

namespace oxa::platform {

result_t FillRandomBytes(std::span<std::uint8_t> bytes) noexcept
{
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return result::UnspecifiedPlatformError;
        }
        filled += static_cast<std::size_t>(got);
    }
    return result::Ok;
}

} // namespace oxa::platform
