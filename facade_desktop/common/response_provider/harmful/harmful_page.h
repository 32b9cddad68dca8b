// The harmful-site block page: the categories that make the site harmful, the blocked URL as a
// short digest and the link that opens it anyway. It needs a Categories verdict. Made by
// MakePageProvider; fixed afterwards, so any thread may ask it for pages.
#pragma once

#include "facade_desktop/common/response_provider/frame/page_provider.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/harmful/response_provider.h"
#include "wz/parental_control/block_page.h"

namespace wz::harmful {

class ResponseProvider : public IResponseProvider, public wz::response_provider::PageProviderBase, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IResponseProvider>;

    explicit ResponseProvider(oxa::IServiceLocator* locator);

    // The product names and the page's fixed texts; a product name that cannot be found throws, so
    // that no page provider is made.
    void Prepare();

    oxa::result_t GetResponse(const parental_control::web_site_control::BlockPageParameters* request,
                              oxa::string8_t* page) noexcept override;
};

} // namespace wz::harmful
