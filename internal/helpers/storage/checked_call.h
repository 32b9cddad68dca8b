// Receiving an object from a host call that hands it out through an out parameter, for the
// storage helpers: a failure throws oxa::CheckResultFailedException with the call's code, where the
// caller stands.
#pragma once

#include "internal/oxa/exception.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <source_location>

namespace wz::helpers::detail {

// `call(I**)` answers a result code. A failed call hands out no reference, whatever it left in
// the pointer; a success without an object is taken for NotFound.
template <class I, class Call>
oxa::objptr_t<I> ReceiveChecked(Call&& call, std::source_location where = std::source_location::current())
{
    oxa::objptr_t<I> received;
    const oxa::result_t code = call(received.Receive());
    if (oxa::Failed(code) || !received) {
        received.Detach();
        throw oxa::CheckResultFailedException(oxa::Failed(code) ? code : oxa::result::NotFound, {}, where);
    }
    return received;
}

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
