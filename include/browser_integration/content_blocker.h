// The browser's content blocker as the HTTP filters reach it: for one page or image that the
// browser shows, a blocker that asks the browser to take it away. The answer comes later, through
// the callback, on the browser integration's thread. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace browser_integration::content_blocker {

struct IBlockStatusCallback : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB66849B3;

    // Slot 3: the browser's answer to one Block; its meaning is the browser integration's.
    virtual oxa::result_t OnBlockStatus(std::uint32_t status) noexcept = 0;
};

// Blocks the one page or image it was made for.
struct IContentBlocker : oxa::IObject
{
    // Slot 3: the blocker holds `callback` until it has answered.
    virtual oxa::result_t Block(IBlockStatusCallback* callback) noexcept = 0;
};

struct IContentBlockerFactory : oxa::IObject
{
    // Slot 3: a blocker for the UTF-8 `url` shown by the client process `processId`.
    virtual oxa::result_t CreateContentBlocker(const oxa::string8_t& url, const std::uint32_t& processId,
                                               IContentBlocker** blocker) noexcept = 0;
};

struct IBrowserContentBlocker : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xFD8D7A74;

    // Slot 3: the factory of blockers for pages.
    virtual oxa::result_t GetPageBlockerFactory(IContentBlockerFactory** factory) noexcept = 0;
    virtual oxa::result_t Reserved4() noexcept = 0;
    // Slot 5: the factory of blockers for images.
    virtual oxa::result_t GetImageBlockerFactory(IContentBlockerFactory** factory) noexcept = 0;
};

} // namespace browser_integration::content_blocker
