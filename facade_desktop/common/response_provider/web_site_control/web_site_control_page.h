// The web site control block page: why the site is blocked (a list, or its categories with the
// source of each, named in the user's language), coloured by how sure the verdict is, and ended by
// the block-page marker. The same page serves the strictly-prohibited and the web site blocker's
// templates. Made by MakePageProvider; fixed afterwards, so any thread may ask it for pages.
#pragma once

#include "facade_desktop/common/response_provider/frame/page_provider.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/web_site_control/response_provider.h"

namespace wz::web_site_control::http {

class ResponseProvider : public IResponseProvider, public wz::response_provider::PageProviderBase, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IResponseProvider>;

    explicit ResponseProvider(oxa::IServiceLocator* locator);

    // The product names and the page's fixed texts; a failure of the product names is traced and
    // leaves their placeholders.
    void Prepare();

    oxa::result_t GetResponse(const WebSiteControlResponseRequest* request, oxa::string8_t* page) noexcept override;
};

} // namespace wz::web_site_control::http
