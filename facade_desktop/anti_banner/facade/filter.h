// The anti-banner filter of one HTTP request. It does all of its work while it is made: it reads
// the request's URL, headers, client process and user, asks the URL analyzer for a verdict, then
// answers an advertising request (reason BlackRequestUrl) with a harmless stub of the kind the
// page expects or lets the request go on, and reports every verdict to the event sink. It wants
// no body. Each filter traces under its own prefix "filter:<n>", numbered for the life of the
// module. The services belong to the factory; a filter is made and run on one pipeline thread.
#pragma once

#include "internal/helpers/process_info/extract_process_culture.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/anti_banner_facade/response_provider.h"
#include "wz/anti_banner_facade/url_analyzer.h"

namespace wz::anti_banner_facade {

struct FilterServices
{
    oxa::objptr_t<IAntiBannerUrlAnalyzer> urlAnalyzer;
    oxa::objptr_t<IEventSink> eventSink;
    // The process monitor, which also gives the client's user, and the culture services.
    wz::helpers::ServiceBundle processServices;
    oxa::objptr_t<IResponseServiceProvider> responseServiceProvider;
};

// The filter of `session`, its request already decided. A failed step throws: what was decided
// before it (the request let go on, the stub set) stands, and no filter is handed out.
oxa::objptr_t<traffic_processing::protocollers::http::pipeline::IFilter>
CreateFilter(oxa::IServiceLocator* locator,
             traffic_processing::protocollers::http::pipeline::IRequestFilterSession* session,
             const FilterServices& services);

} // namespace wz::anti_banner_facade
