// The file download control page: the blocked URL of a download that is not allowed. Made by the
// response provider for one culture; fixed once prepared, so any thread may ask it for pages.
#pragma once

#include "facade_desktop/common/response_provider/frame/reason_page.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/file_download_control/response_provider.h"

namespace wz::file_download_control {

class ResponseProvider : public IResponseProvider, public wz::response_provider::ReasonPageProvider, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IResponseProvider>;

    explicit ResponseProvider(oxa::IServiceLocator* locator);

    oxa::result_t GetResponse(const FileDownloadControlResponseRequest* request,
                              oxa::string8_t* page) noexcept override;
};

} // namespace wz::file_download_control
