// One web server as a time source: a request through the host's HTTP client, whose response's
// Date header gives the time. Used on the timer's thread only; only a failed request is traced.
#pragma once

#include "app_core/http_client.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"
#include "services/time_control/sources/time_source.h"
#include "wz/time_control/settings.h"

#include <cstdint>

namespace wz::services::time_control_internal {

class TimeControlHttp final : public ITimeControl
{
public:
    // Takes a client of the host's HTTP client service and the tracer from `locator`; either
    // missing throws.
    TimeControlHttp(oxa::IServiceLocator* locator, const wz::time_control::HttpTimeServerSettings& settings);

    bool GetTime(std::uint64_t& time) override;

private:
    oxa::objptr_t<app_core::http_client::IHttpClient> m_httpClient;
    oxa::objptr_t<oxa::ITracer> m_tracer;
    wz::time_control::HttpTimeServerSettings m_settings;
};

} // namespace wz::services::time_control_internal
