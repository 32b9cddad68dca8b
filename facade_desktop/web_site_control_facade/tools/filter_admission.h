// The admission test of the web site control filter factories: a session is left alone when its
// request method is none that the filters read, or, with `skipTrustedUrl`, when the host trusts its
// URL. Each test traces the factory's setting and the session's trust bit at level 700, and
// "Ignore session" for a session left alone. Host failures throw CheckResultFailedException with
// the host's code. Any thread.
#pragma once

#include "oxa/tracer.h"
#include "traffic_processing/http_pipeline.h"

#include <cstdint>

namespace wz::web_site_control {

// `factoryName` starts the first trace.
bool IsAdmitted(traffic_processing::protocollers::http::pipeline::IRequestFilterSession* session,
                std::uint8_t skipTrustedUrl, oxa::ITracer* tracer, const char* factoryName);
bool IsAdmitted(traffic_processing::protocollers::http::pipeline::IResponseFilterSession* session,
                std::uint8_t skipTrustedUrl, oxa::ITracer* tracer, const char* factoryName);

} // namespace wz::web_site_control
