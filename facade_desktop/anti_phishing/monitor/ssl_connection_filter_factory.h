// The TLS step of an anti-phishing monitor session: a connection-filter factory that hands every
// connection the one suspicious-domain TLS filter that the host publishes under its class ID. The
// factory fetches the filter once, when it is made, and changes nothing afterwards: the host calls
// it on its connection threads, many at once.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/ssl.h"

namespace wz::anti_phishing {

// Throws GetInterfaceException when the host offers no suspicious-domain TLS filter, and
// CheckResultFailedException with the code when the factory cannot be made.
oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory>
CreateSslConnectionFilterFactory(oxa::IServiceLocator* locator);

} // namespace wz::anti_phishing
