// The token of a block-page link: the blocked URL and its strict flag, readable by anyone but
// protected against change by a check value keyed with 16 random bytes that exist only in this
// process's memory. A token is base64 (standard alphabet, no padding) of T + "@" + C, where T is the
// URL followed by "1" or "0" and C the check value of T: SipHash-2-4 under the key, as an unsigned
// decimal number. Only the service that made a token accepts it.
//
// One service per filter factory provider, shared by everything the provider makes. The key is
// written once, in the constructor; any thread may encode and decode at once.
#pragma once

#include "oxa/string.h"

#include <array>
#include <cstdint>

namespace wz::web_site_control {

struct LinkData
{
    // The blocked request URL.
    oxa::string8_t url;
    std::uint8_t isStrictProhibitedResource = 0;
};

class EncryptionService
{
public:
    using Key = std::array<std::uint8_t, 16>;

    // A key from the system's random source; a source that fails throws ResultCodeException.
    EncryptionService();
    explicit EncryptionService(const Key& key) noexcept;

    oxa::string8_t Encode(const LinkData& data) const;
    // Throws for any token that this service did not make (CheckFailedException, or the base64
    // decoder's error); so does a token whose T is empty.
    LinkData Decode(const oxa::string8_t& token) const;
    // SipHash-2-4 of `text` under the key, in unsigned decimal.
    oxa::string8_t ComputeTokenCheckValue(const oxa::string8_t& text) const;

private:
    Key m_key;
};

} // namespace wz::web_site_control
