// A host service for the storage helpers, whose failures are result-code failures rather than
// missing interfaces: oxa::CheckResultFailedException with the locator's code, where the caller
// stands. The objects that host calls hand out are received with oxa::RequireObject.
#pragma once

#include "internal/oxa/exception.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <source_location>

namespace wz::helpers::detail {

// The host service I of `locator`; a missing one throws oxa::CheckResultFailedException with the
// locator's code, or NotFound when the locator answered success without it.
template <class I>
oxa::objptr_t<I> GetCheckedService(oxa::IServiceLocator* locator,
                                   std::source_location where = std::source_location::current())
{
    oxa::objptr_t<I> service;
    const oxa::result_t code = locator->GetService(I::Iid, 0, service.ReceiveObject());
    if (oxa::Failed(code) || !service) {
        service.Detach();
        throw oxa::CheckResultFailedException(oxa::Failed(code) ? code : oxa::result::NotFound, {}, where);
    }
    return service;
}

} // namespace wz::helpers::detail
