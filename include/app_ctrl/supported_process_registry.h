// The host's registry of the applications whose traffic features may act on, with what it knows
// of each: which browser it is and its version. Any thread.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "oxa/object.h"

#include <cstdint>

namespace app_ctrl {

// The browser that a supported process runs. The type numbers are the host's.
struct BrowserInfo
{
    std::uint32_t type = 0;
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t revision = 0;
    std::uint16_t build = 0;

    friend bool operator==(const BrowserInfo&, const BrowserInfo&) = default;
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(BrowserInfo) == 12);
#endif

struct ISupportedProcessRegistry : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x4727F798;

    // Slot 3: the browser of `process` into `browser` when the host supports it; 0x8000004C when
    // it does not, with `browser` left as it was.
    virtual oxa::result_t GetBrowserInfo(IProcess* process, BrowserInfo* browser) noexcept = 0;
};

} // namespace app_ctrl
