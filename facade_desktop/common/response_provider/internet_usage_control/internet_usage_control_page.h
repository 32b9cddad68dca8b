// The internet usage control page: the blocked URL and the time limit that blocks it. Made by the
// response provider for one culture; fixed once prepared, so any thread may ask it for pages.
#pragma once

#include "facade_desktop/common/response_provider/frame/reason_page.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/internet_usage_control/response_provider.h"

namespace wz::internet_usage_control {

class ResponseProvider : public IResponseProvider, public wz::response_provider::ReasonPageProvider, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IResponseProvider>;

    explicit ResponseProvider(oxa::IServiceLocator* locator);

    // A reason outside the three limits fails the call.
    oxa::result_t GetResponse(const InternetUsageControlResponseRequest* request,
                              oxa::string8_t* page) noexcept override;
};

} // namespace wz::internet_usage_control
