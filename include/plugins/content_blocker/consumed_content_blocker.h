// The browser's content blocker: asks the browser to block a page it is already showing. The
// answer comes later, through the callback, on the blocker's thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace plugins::content_blocker {

// What OnBlockResults reports when the browser did not block the page.
inline constexpr std::int32_t NotBlocked = 1;

struct IConsumedContentBlockerCallback : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB0734C7E;

    virtual oxa::result_t OnBlockResults(std::int32_t result) noexcept = 0;
};

struct IConsumedContentBlocker : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x02BC7ACE;

    // Slot 3: block `url` (UTF-8) in the browser process `processId`; the blocker holds `callback`
    // until it has answered.
    virtual oxa::result_t Block(const oxa::string8_t& url, std::uint32_t processId,
                                IConsumedContentBlockerCallback* callback) noexcept = 0;
};

} // namespace plugins::content_blocker
