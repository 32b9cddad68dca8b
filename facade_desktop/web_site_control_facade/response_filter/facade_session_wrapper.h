// The feature's session of one response as the response filter feeds it: each failure answer
// becomes an exception, and each verdict starts as a default one. Holds one reference to the
// session; used by one filter on its exchange's thread.
#pragma once

#include "oxa/objptr.h"
#include "traffic_processing/http_message.h"
#include "wz/web_site_control/facade_session.h"
#include "wz/web_site_control/verdict.h"

namespace wz::web_site_control {

class FacadeSessionWrapper
{
public:
    // Holds no session: only to be assigned.
    FacadeSessionWrapper() noexcept = default;
    // A null session throws CheckFailedException.
    explicit FacadeSessionWrapper(oxa::objptr_t<IWebSiteControlFacadeSession> session);

    // Failures throw CheckResultFailedException with the session's code.
    void OnContentData(const traffic_processing::protocollers::http::ByteRange* chunk) const;
    void OnContentEnd() const;
    Verdict GetVerdict() const;

private:
    oxa::objptr_t<IWebSiteControlFacadeSession> m_session;
};

} // namespace wz::web_site_control
