// The online-game protection's TLS step: every connection is decoded, whatever its server, so
// that its pages reach the HTTP filters. Neither the factory nor its filters hold state: the host
// calls them on its connection threads, many at once.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/ssl.h"

namespace wz::arenix {

oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory>
CreateAlwaysDecodingSslFilterFactory(oxa::IServiceLocator* locator);

} // namespace wz::arenix
