// What a blocker does with a blocking answer that came after its response had gone: it asks the
// browser to take the page away. The browser's outcome is only traced, later, on its thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/web_site_control/facade_session.h"

#include <memory>

namespace wz::helpers::web_site_control {

class IMissedDetectHandler
{
public:
    // Asks once; the content blocker's result.
    virtual oxa::result_t Handle() = 0;
    virtual ~IMissedDetectHandler() = default;

protected:
    IMissedDetectHandler() = default;
    IMissedDetectHandler(const IMissedDetectHandler&) = default;
    IMissedDetectHandler& operator=(const IMissedDetectHandler&) = default;
};

// A handler over the `contentBlocker` of `response`, which must not be null (a failed check).
std::unique_ptr<IMissedDetectHandler> CreateMissedDetectBlocker(oxa::IServiceLocator* locator,
                                                                const wz::web_site_control::ResponseInfo& response);

} // namespace wz::helpers::web_site_control
