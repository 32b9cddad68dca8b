// The TLS filter that has connections to suspected phishing domains decoded, so that their pages
// can be judged, and lets every other pass undecoded. The host creates it through its class ID and
// publishes it as a traffic_processing::protocollers::ssl::IConnectionFilter under that class ID;
// it needs the host's suspicious-domain database. Any thread.
#pragma once

#include "oxa/object.h"

namespace wz::anti_phishing::suspicious_domain {

inline constexpr oxa::clsid_t SslFilterClassId = 0x55CD1BA1;

} // namespace wz::anti_phishing::suspicious_domain
