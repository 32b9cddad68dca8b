// A cloud lookup under way, as an asynchronous analyzer hands it out. Its notifier hears exactly
// one end: the answer, a failure, or OnRequestCancelled, unless the caller detaches it first.
//
// Notifiers run under the request's own recursive lock and under no other lock of the module;
// that lock orders them against Cancel and Detach. OnRequestCancelled runs inside Cancel. An answer
// may still follow a Cancel that returned 0, since the answer may have won the race; nothing
// follows Detach. So a caller must not cancel, detach or release the analyzer while it holds a lock
// that its notifier takes: the two would wait for each other.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

namespace wz::url_reputation {

// Several URLs found on one page, looked up together.
struct BatchRequest
{
    // The page they were found on; may be empty.
    oxa::string16_t parentUrl;
    // In the caller's order; never empty.
    oxa::types::vector_t<oxa::string16_t> urls;
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(BatchRequest) == 48);
#endif

struct IAsyncRequest : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x0423BE17;

    // Slot 3: stops the lookup; the notifier hears OnRequestCancelled unless the request already
    // ended, which is no failure. Any thread, also from inside the notifier.
    virtual oxa::result_t Cancel() noexcept = 0;
    // Slot 4: lets go of the notifier; the lookup goes on and nobody is told its end.
    virtual oxa::result_t Detach() noexcept = 0;
};

} // namespace wz::url_reputation
