// The harmful-site block page: the categories that make the site harmful, the blocked URL as a
// short digest and the link that opens it anyway. It needs a Categories verdict. Made by
// MakePageProvider; fixed afterwards, so any thread may ask it for pages.
#pragma once

#include "facade_desktop/common/response_provider/frame/category_block_page.h"
#include "oxa/object.h"
#include "wz/harmful/response_provider.h"

namespace wz::harmful {

class ResponseProvider : public wz::response_provider::CategoryBlockPage<IResponseProvider>
{
public:
    explicit ResponseProvider(oxa::IServiceLocator* locator);
};

} // namespace wz::harmful
