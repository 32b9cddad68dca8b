// The TLS connection filter factory that the anti-banner task binds to its HTTP filter: for each
// TLS connection it hands the host the decoding filter of the anti-banner facade, which it finds
// in the locator (wz/anti_banner_facade/filter_factory_provider.h) when it is made. It does not
// look at the connection and changes nothing once made: the host calls it on its connection
// threads, many at once.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/ssl.h"

namespace wz::anti_banner {

// A locator without the facade's ISslFilterFactory throws GetInterfaceException; any other
// failure throws too.
oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory>
CreateSslConnectionFilterFactory(oxa::IServiceLocator* locator);

} // namespace wz::anti_banner
