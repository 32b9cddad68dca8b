// The outcome of the request side of one HTTP session, left in the host's session for the
// response side: an object that holds one analysis result, fixed when it is made. Immutable; any
// thread may read it.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/anti_phishing/http_filters.h"

namespace wz::anti_phishing {

struct ISessionContext : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x31064DDB;

    // Slot 3: a copy of the held result.
    virtual oxa::result_t GetAnalysisResult(AnalysisResult* result) noexcept = 0;
};

// On the module heap; a failure is traced through `locator` (may be null) and thrown as
// CheckResultFailedException with its code.
oxa::objptr_t<ISessionContext> CreateSessionContext(oxa::IServiceLocator* locator, const AnalysisResult& result);

} // namespace wz::anti_phishing
