// What the request side of a Do Not Track exchange leaves in the pipeline session for its
// response side when the engine wants to see the response: the exchange's session of the facade
// and the URL of its page. Made by the request filter, kept by the pipeline session for the
// exchange, read once by the response factory; immutable, any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/dnt_facade/dnt_facade.h"

namespace wz::dnt {

// Known by the interface ID 0 alone: the pipeline session hands back only what this
// registration's request side kept.
struct IDntSessionContext : oxa::IObject
{
    // Slot 3.
    virtual oxa::result_t GetPageUrl(oxa::string16_t* pageUrl) noexcept = 0;
    // Slot 4: the session queried for IDntSession, with one reference for the caller.
    virtual oxa::result_t GetDntSession(wz::dnt_facade::IDntSession** session) noexcept = 0;
};

// Throws CheckResultFailedException when the object cannot be made.
oxa::objptr_t<IDntSessionContext> CreateDntSessionContext(oxa::IServiceLocator* locator,
                                                          oxa::objptr_t<wz::dnt_facade::IDntSession> session,
                                                          oxa::string16_t pageUrl);

} // namespace wz::dnt
