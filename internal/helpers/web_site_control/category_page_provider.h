// The block page of a category blocker: for each request the culture of the client process, the
// feature's page service's provider for that culture, and that provider's page. The harmful-site
// page keeps the culture services it is given; the online-game page takes them from the locator
// for each page, so that a host without them loses the page, not the feature. Keeps nothing else;
// any thread.
#pragma once

#include "internal/helpers/process_info/extract_process_culture.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/arenix/response_provider.h"
#include "wz/harmful/response_provider.h"
#include "wz/parental_control/block_page.h"

namespace wz::helpers::web_site_control {

oxa::objptr_t<parental_control::web_site_control::IResponseProvider>
CreateCategoryPageProvider(oxa::IServiceLocator* locator, oxa::objptr_t<harmful::IResponseServiceProvider> pages,
                           ServiceBundle cultureServices);
oxa::objptr_t<parental_control::web_site_control::IResponseProvider>
CreateCategoryPageProvider(oxa::IServiceLocator* locator, oxa::objptr_t<arenix::IResponseServiceProvider> pages);

} // namespace wz::helpers::web_site_control
