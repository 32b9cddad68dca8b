// The personal information control page: the blocked URL and a form that would send personal data. Made by the
// response provider for one culture; fixed once prepared, so any thread may ask it for pages.
#pragma once

#include "facade_desktop/common/response_provider/frame/reason_page.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/personal_info_control/response_provider.h"

namespace wz::personal_info_control {

class ResponseProvider : public IResponseProvider, public wz::response_provider::ReasonPageProvider, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IResponseProvider>;

    explicit ResponseProvider(oxa::IServiceLocator* locator);

    oxa::result_t GetResponse(const PersonalInfoControlResponseRequest* request,
                              oxa::string8_t* page) noexcept override;
};

} // namespace wz::personal_info_control
