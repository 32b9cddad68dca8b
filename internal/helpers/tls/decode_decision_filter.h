// The TLS step of a feature that looks at the pages of the connections that the host decides to
// decode: for each connection the filter asks the host's decode-decision service whether a
// connection to this server name from this client process is decoded, and answers decode or pass;
// it never blocks. A connection whose process or decision cannot be found passes undecoded. The
// feature makes one factory over the service and binds it to its HTTP filters. Neither the factory
// nor its filters change once made: the host calls them on its connection threads, many at once.
#pragma once

#include "antimalware/nbx_facade/ssl_connection_filter.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/ssl.h"

namespace wz::helpers::tls {

// Whether a filter also traces the action it answers (each feature keeps its own traces).
enum class ActionTrace : bool
{
    Omitted,
    Traced,
};

// A failure throws CheckResultFailedException with the code.
oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory>
CreateDecodeDecisionFilterFactory(oxa::IServiceLocator* locator,
                                  oxa::objptr_t<antimalware::nbx_facade::ISslConnectionFilter> decisions,
                                  ActionTrace actionTrace);

} // namespace wz::helpers::tls
