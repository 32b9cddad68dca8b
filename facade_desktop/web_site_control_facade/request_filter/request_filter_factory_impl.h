// The request filter factory of web site control: one request filter, over the feature's analyzer,
// for each exchange that it admits (filter_admission.h). Made by the filter factory provider; its
// state is written when it is made, so the pipeline may ask it on many threads at once.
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
oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IRequestFilterFactory>
MakeRequestFilterFactory(oxa::IServiceLocator* locator, const FilterOptions& options, const FilterServices& services,
                         oxa::objptr_t<IWebSiteControlUrlAnalyzer> analyzer,
                         oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor,
                         std::shared_ptr<const EncryptionService> encryption);

} // namespace wz::web_site_control
