// The TLS connection filter factory of the Do Not Track task: for each TLS connection a filter
// that leaves unsupported browsers undecoded and asks the engine, through the approver, whether
// the server's traffic is to be decoded. The host calls it on its connection threads, many at once.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/ssl.h"
#include "wz/dnt_facade/dnt_facade.h"

namespace wz::dnt {

// The binding under which the task registers the factory with its HTTP filters.
inline constexpr std::uint32_t SslFilterBindingId = 0x7961C26A;

// No memory throws.
oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory>
CreateSslConnectionFilterFactory(oxa::IServiceLocator* locator,
                                 oxa::objptr_t<wz::dnt_facade::IProcessingApprover> approver);

} // namespace wz::dnt
