// The host's URL normalization service: brings URLs and URL masks to the one canonical form in
// which masks and the URLs asked about are compared. All texts are UTF-8; a negative answer is a
// failure. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace app_core {

// The form in which the module compares URLs with masks.
inline constexpr std::uint32_t CanonicalUrlForm = 0x3D;

struct IUrlNormalizationService : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xABA741BB;

    // Slot 3: `url` in the form that `flags` asks for, into `normalized`. `state` is a mode word
    // that the host reads and may change (the URL features pass 0, the statistics referers 2);
    // callers do not read it afterwards.
    virtual oxa::result_t NormalizeUrl(const oxa::string8_t& url, std::uint32_t* state, std::uint32_t flags,
                                       oxa::string8_t* normalized) noexcept = 0;
    // Slot 4: the same for a URL mask, whose '*' stay as they are. `base` is a URL that the mask
    // is relative to; "" for none.
    virtual oxa::result_t NormalizeMask(const oxa::string8_t& mask, const char* base, std::uint32_t* state,
                                        std::uint32_t flags, oxa::string8_t* normalized) noexcept = 0;
};

} // namespace app_core
