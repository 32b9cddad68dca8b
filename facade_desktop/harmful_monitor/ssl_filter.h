// The harmful monitor's TLS step. For each TLS connection the filter asks the host's
// decode-decision service whether a connection to this server name from this client process is
// decoded, so that its pages can be looked at, and answers decode or pass; it never blocks. The
// factory and its filters change nothing once made: the host calls them on its connection
// threads, many at once.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/ssl.h"

namespace wz::harmful {

// Takes the decode-decision service from the locator (mandatory).
oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory>
CreateSslFilterFactory(oxa::IServiceLocator* locator);

} // namespace wz::harmful
