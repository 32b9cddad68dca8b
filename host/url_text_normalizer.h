// The host's URL text normalizer (0x7916923B), for URLs and bare host names. Modes 0 and 2 give
// the canonical form: scheme and host in lower case, the host in punycode without its one
// trailing dot (a leading dot stays); mode 1 gives the host in Unicode instead. Everything else
// (user information, port, path, query and fragment) stays byte for byte, and only a host that
// needs it goes through ICU (UTS #46, nontransitional). '*' stays, so masks work as well as URLs.
// Failures leave the output alone: text that the framework's URL parser rejects is 0x80000072; a
// host that ICU cannot convert, a null pointer and a mode other than 0, 1 and 2 are 0x80000046.
// Any thread.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "host/host_object.h"

namespace wz::host {

class UrlTextNormalizer final : public HostObject<app_core::IUrlTextNormalizer>
{
public:
    oxa::result_t Normalize(const oxa::string8_t& url, const std::uint32_t* mode,
                            oxa::string8_t* normalized) noexcept override;
};

} // namespace wz::host
