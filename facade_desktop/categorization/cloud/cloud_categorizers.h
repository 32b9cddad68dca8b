// The facade's URL categorizers that ask the cloud category service: UrlCategorizerCloud (cache,
// then the cloud: it blocks until the cloud answers) and UrlCategorizerCloudCache (the cache only,
// never waiting for the network), and the asynchronous categorizer of the cloud alone. Each is
// built with the module's locator, which must serve the category analyzer factory and the host's
// URL normalization service; the asynchronous one keeps the facade's settings snapshot. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/categorization/facade.h"

#include <memory>

namespace wz::categorization::web_content_categorizer_facade {

// Throw when an analyzer or the normalizer cannot be made.
oxa::objptr_t<IUrlCategorizer2> CreateUrlCategorizerCloud(oxa::IServiceLocator* locator);
oxa::objptr_t<IUrlCategorizer2> CreateUrlCategorizerCloudCache(oxa::IServiceLocator* locator);
// `settings` is not null.
oxa::objptr_t<IUrlCategorizerAsync2> CreateUrlCategorizerAsyncFacade(oxa::IServiceLocator* locator,
                                                                     std::shared_ptr<const Settings> settings);

} // namespace wz::categorization::web_content_categorizer_facade
