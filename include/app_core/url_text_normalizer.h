// The host's URL text normalizer: brings a URL to the host's canonical form before it is compared
// with a database, a list or a cloud answer. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace app_core {

struct IUrlTextNormalizer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x7916923B;

    // Slot 3: `url` (UTF-8) normalized by `mode` into `normalized`; a negative answer is a failure.
    // The modes are the host's: each caller passes its own (0, 1 or 2).
    virtual oxa::result_t Normalize(const oxa::string8_t& url, const std::uint32_t* mode,
                                    oxa::string8_t* normalized) noexcept = 0;
    // Slot 4: the bare domain `domain` (UTF-8) in its ASCII (punycode) form, with each unit of
    // `wildcards` left where it stands, so that a domain mask such as "*.example" survives.
    virtual oxa::result_t NormalizeDomain(const oxa::string8_t& domain, const oxa::string16_t& wildcards,
                                          const std::uint32_t* mode, oxa::string8_t* normalized) noexcept = 0;
};

} // namespace app_core
