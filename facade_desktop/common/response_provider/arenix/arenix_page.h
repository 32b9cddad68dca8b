// The online-game protection page: a site that phishes for game accounts, with the blocked URL,
// its digest, the cloud as the source and the link that opens it anyway. It needs a Categories
// verdict but names no category. Made by MakePageProvider; fixed afterwards, so any thread may ask
// it for pages.
#pragma once

#include "facade_desktop/common/response_provider/frame/category_block_page.h"
#include "oxa/object.h"
#include "wz/arenix/response_provider.h"

namespace wz::arenix {

class ResponseProvider : public wz::response_provider::CategoryBlockPage<IResponseProvider>
{
public:
    explicit ResponseProvider(oxa::IServiceLocator* locator);
};

} // namespace wz::arenix
