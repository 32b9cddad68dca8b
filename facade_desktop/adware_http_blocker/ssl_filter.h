// The adware blocker's TLS step. Each hello's server name is looked up in the category cache: a
// server that the cache knows as adware is blocked when the host's approver agrees, and every
// other connection passes undecoded. A server that the cache does not know passes at once, and a
// cloud lookup is started for it; should the cloud then call it adware, the connection is
// reported as not blocked. The blocker never asks for a connection to be decoded. The host calls
// on its connection threads, many at once.
#pragma once

#include "facade_desktop/adware_http_blocker/blocker_services.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/ssl.h"

namespace wz::adware {

oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory>
CreateSslConnectionFilterFactory(oxa::IServiceLocator* locator, BlockerServices services);

} // namespace wz::adware
