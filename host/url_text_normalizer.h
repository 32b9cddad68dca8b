// The host's URL text normalizer (0x7916923B), for URLs and bare host names. Mode 2 gives the
// canonical form: scheme and host in lower case, the host in punycode without its one trailing
// dot (a leading dot stays); user information, port, path, query and fragment stay byte for byte.
// Mode 0 gives the form in which URLs meet lists and filter patterns, which are kept in lower
// case: the canonical form with the ASCII letters of path, query and fragment lower-cased too
// (the fragment never reaches a server, and a pattern that names one is in lower case as well).
// Mode 1 gives the canonical form with the host in Unicode instead. No mode adds a scheme or a
// "/" to a bare host, and only a host that needs it goes through ICU (UTS #46, nontransitional).
// '*' stays, so masks work as well as URLs.
//
// NormalizeDomain (slot 4) gives a bare domain in the host form of the mode (punycode for 0 and
// 2, Unicode for 1), lower case, with every character of `wildcards` kept where it stands: the
// runs between wildcards are converted as names of their own, their dots at either end left as
// they are; as for a host, a leading dot stays and the one trailing dot goes.
//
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
    oxa::result_t NormalizeDomain(const oxa::string8_t& domain, const oxa::string16_t& wildcards,
                                  const std::uint32_t* mode, oxa::string8_t* normalized) noexcept override;
};

} // namespace wz::host
