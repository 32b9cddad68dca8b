#include "facade_desktop/common/response_provider/personal_info_control/personal_info_control_page.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

namespace wz::personal_info_control {

ResponseProvider::ResponseProvider(oxa::IServiceLocator* locator) : ReasonPageProvider(locator)
{}

oxa::result_t ResponseProvider::GetResponse(const PersonalInfoControlResponseRequest* request,
                                            oxa::string8_t* page) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(request != nullptr && page != nullptr);
        *page = MakePage(request->url.view(), "PICReason");
    });
}

} // namespace wz::personal_info_control
