// The block-page provider of the anti-phishing filters when the host hands them none of its own:
// for each request it finds the culture of the client process, asks the module's block-page
// service (IResponseServiceProvider, taken from the locator at each call) for the page provider of
// that culture and hands the request on. It holds the culture services for its life and keeps no
// other state; any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing/response_provider.h"

namespace wz::anti_phishing {

// Takes the process monitor and the two culture services from `locator`: a missing one throws
// GetInterfaceException, a failure to make the object CheckResultFailedException with its code.
oxa::objptr_t<IResponseProvider> CreateResponseProviderServiceProxy(oxa::IServiceLocator* locator);

} // namespace wz::anti_phishing
