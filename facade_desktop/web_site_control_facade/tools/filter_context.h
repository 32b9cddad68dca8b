// What a web site control filter factory shares with every filter it makes: the feature's
// services, the host's message factory and process monitor, the provider's encryption service and
// the link maker of the factory's own session filter (null without a session-filter host).
// Releasing the link maker ends that filter's registration, so the factory and its filters keep
// it as long as any of them lives. Written once, when the factory is made; read on any thread.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "facade_desktop/common/http/http_response_generator.h"
#include "facade_desktop/web_site_control_facade/links/encryption_service.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/custom_url_processor.h"
#include "wz/web_site_control/filter_factory_provider.h"

#include <memory>

namespace wz::web_site_control {

struct FilterContext
{
    FilterServices services;
    wz::http::HttpResponseGenerator responses;
    oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor;
    std::shared_ptr<const EncryptionService> encryption;
    oxa::objptr_t<traffic_processing::protocollers::http::custom_url_processor::ILinkMaker> linkMaker;
};

// Checks that `processMonitor` and `encryption` are there and that the services name at most one
// way to make links (CheckFailedException), takes the host's message factory from `locator`
// (GetInterfaceException) and, with a session-filter host, registers a session filter that reports
// to the services' feedback (CheckResultFailedException with the host's code).
std::shared_ptr<const FilterContext> MakeFilterContext(oxa::IServiceLocator* locator, const FilterServices& services,
                                                       oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor,
                                                       std::shared_ptr<const EncryptionService> encryption);

} // namespace wz::web_site_control
