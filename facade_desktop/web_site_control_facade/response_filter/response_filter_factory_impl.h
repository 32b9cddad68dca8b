// The response filter factory of web site control: for each exchange that it admits
// (filter_admission.h), one session of the feature over a description of the response, and a
// response filter that feeds it. With `useContentBlocker` and a content-blocker factory each
// response gets the browser's blocker for a page or an image. Made by the filter factory
// provider; its state is written when it is made, so the pipeline may ask it on many threads at
// once.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "facade_desktop/web_site_control_facade/links/encryption_service.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/web_site_control/filter_factory_provider.h"

#include <memory>

namespace wz::web_site_control {

// Throws when a member is missing, both ways to make links are given, the message factory is not
// there or the session filter cannot be registered.
oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IResponseFilterFactory>
MakeResponseFilterFactory(oxa::IServiceLocator* locator, const FilterOptions& options, const FilterServices& services,
                          oxa::objptr_t<IWebSiteControlFacadeSessionFactory> sessions,
                          oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor,
                          std::shared_ptr<const EncryptionService> encryption);

} // namespace wz::web_site_control
