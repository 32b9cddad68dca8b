// Receiving a new object from a call that hands it out through an out parameter (a factory, a
// session factory, a host service): a failure, or success without an object, throws
// oxa::CheckResultFailedException where the caller stands, and no reference is handed out.
#pragma once

#include "internal/oxa/exception.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <source_location>

namespace wz::anti_phishing_facade::internal {

// The failure `code`, with `step` as its nested text when not null.
inline oxa::CheckResultFailedException CreationFailure(oxa::result_t code, const char16_t* step,
                                                       std::source_location where)
{
    oxa::CheckResultFailedException failure(code, {}, where);
    if (step != nullptr) {
        failure.SetNested(oxa::RuntimeError(oxa::string16_t(step), where));
    }
    return failure;
}

// What `create(objptr_t<I>&)` put into the pointer it was given. Success without an object counts
// as 0x8000004C (not found). `step`, when not null, is a nested text that says which step failed.
template <class I, class Create>
oxa::objptr_t<I> Made(Create&& create, const char16_t* step = nullptr,
                      std::source_location where = std::source_location::current())
{
    oxa::objptr_t<I> made;
    oxa::result_t code = create(made);
    if (oxa::Succeeded(code) && !made) {
        code = oxa::result::NotFound;
    }
    if (oxa::Failed(code)) {
        // A failed call hands out no reference, whatever it left in the pointer.
        made.Detach();
        throw CreationFailure(code, step, where);
    }
    return made;
}

} // namespace wz::anti_phishing_facade::internal
