// The anti-banner TLS filter of one connection: at the client's hello it asks the host to decode
// the connection, so that the HTTP filter sees its requests, exactly when the hello names a server
// and the host supports the client process; otherwise the connection passes undecoded. It never
// blocks and keeps no state between calls; the host may call it on any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/ssl.h"

namespace wz::anti_banner_facade {

// Takes the process monitor and the host's supported-process registry from `locator`; a missing
// one throws GetInterfaceException. Any failure throws.
oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilter>
CreateDecodingSslFilter(oxa::IServiceLocator* locator);

} // namespace wz::anti_banner_facade
