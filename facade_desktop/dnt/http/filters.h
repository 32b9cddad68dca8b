// The filters of a Do Not Track exchange. Each does its whole work while it is made: the request
// filter hands the engine the request and either leaves its session to the response side or
// publishes the verdict; the response filter hands the engine the response and publishes the
// verdict. Afterwards they take the body and do nothing with it. One exchange, its pipeline
// threads.
#pragma once

#include "facade_desktop/dnt/http/filter_factories.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/dnt_facade/dnt_facade.h"

namespace wz::dnt {

// The request is let go on unless the engine replaced it, also when a step fails. A null
// `dntSession` throws CheckFailedException; a failed host or session call throws
// CheckResultFailedException with its code.
oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IFilter> CreateRequestFilter(
    oxa::IServiceLocator* locator, traffic_processing::protocollers::http::pipeline::IRequestFilterSession* session,
    oxa::objptr_t<wz::dnt_facade::IDntSession> dntSession, oxa::string16_t pageUrl, const FilterFactoryInputs& inputs);

// Failures as above.
oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IFilter>
CreateResponseFilter(oxa::IServiceLocator* locator,
                     traffic_processing::protocollers::http::pipeline::IResponseFilterSession* session,
                     const oxa::objptr_t<wz::dnt_facade::IDntSession>& dntSession, const oxa::string16_t& pageUrl,
                     const FilterFactoryInputs& inputs);

} // namespace wz::dnt
