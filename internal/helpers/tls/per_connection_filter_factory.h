// The TLS filter factory of a feature whose filters keep what they learn of one connection: for
// each connection it makes a new filter with the feature's maker. The factory never changes once
// made: the host calls it on its connection threads, many at once, and so calls the maker.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/ssl.h"

#include <functional>

namespace wz::helpers::tls {

// A new filter on `locator`; it throws what keeps it from being made.
using ConnectionFilterMaker =
    std::function<oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilter>(oxa::IServiceLocator*)>;

// A failure throws CheckResultFailedException with the code.
oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory>
CreatePerConnectionFilterFactory(oxa::IServiceLocator* locator, ConnectionFilterMaker makeFilter);

} // namespace wz::helpers::tls
