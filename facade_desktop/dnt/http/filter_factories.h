// The request and response filter factories of the Do Not Track task. For each exchange of a
// supported browser the request factory opens a session of the facade for the exchange's page and
// hands the engine the request; when the engine asks for it, the response factory hands it the
// response. The verdict goes to the dispatcher, and a detected tracker to the cloud statistics.
// The filters do no body work. Made at every registration; no mutable state after construction,
// any pipeline thread.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "app_ctrl/supported_process_registry.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "pnx/statistics_sender.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/dnt/events.h"
#include "wz/dnt_facade/dnt_facade.h"

namespace wz::dnt {

// What both factories are made with.
struct FilterFactoryInputs
{
    oxa::IServiceLocator* locator = nullptr;
    oxa::objptr_t<wz::dnt_facade::IDntSessionFactory> sessionFactory;
    oxa::objptr_t<IDntEventDispatcher> dispatcher;
    oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor;
    oxa::objptr_t<app_ctrl::ISupportedProcessRegistry> supportedProcessRegistry;
    oxa::objptr_t<pnx::IStatisticsSender> statisticsSender;
    bool skipTrustedUrl = false;
};

// A null locator throws oxa::CheckFailedException; so does the request factory when the locator
// lacks the process monitor or the registry (oxa::GetInterfaceException).
oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IRequestFilterFactory>
CreateRequestFilterFactory(const FilterFactoryInputs& inputs);
oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IResponseFilterFactory>
CreateResponseFilterFactory(const FilterFactoryInputs& inputs);

} // namespace wz::dnt
