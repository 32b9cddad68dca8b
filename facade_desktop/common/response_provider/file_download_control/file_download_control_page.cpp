/*
 * Hands the URL of a refused download and the reason key "FDKReason" to the shared reason page,
 * with the null check and the page building inside AtBoundary because GetResponse is noexcept.
 */
#include "facade_desktop/common/response_provider/file_download_control/file_download_control_page.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

namespace wz::file_download_control {

ResponseProvider::ResponseProvider(oxa::IServiceLocator* locator) : ReasonPageProvider(locator)
{}

oxa::result_t ResponseProvider::GetResponse(const FileDownloadControlResponseRequest* request,
                                            oxa::string8_t* page) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(request != nullptr && page != nullptr);
        *page = MakePage(request->url.view(), "FDKReason");
    });
}

} // namespace wz::file_download_control
