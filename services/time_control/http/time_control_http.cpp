/*
 * Asks one web server for the time by making a request and reading the Date header of the
 * response. The constructor obtains the client and the tracer, so GetTime needs no further
 * services. GetTime answers true with a time or false without one, and turns standard exceptions
 * into false, so that a caller can simply move on to another source.
 */
#include "services/time_control/http/time_control_http.h"

#include "internal/helpers/text/case_conversion.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "services/time_control/http/http_date.h"

#include <cstdint>
#include <exception>
#include <source_location>
#include <string_view>

namespace wz::services::time_control_internal {
namespace {

using app_core::http_client::IHttpClient;
using app_core::http_client::IHttpClientService;

// The host's request type for a plain request whose response headers are all that is read.
constexpr std::uint32_t RequestType = 4;
// Compared with each header's name in lower case.
constexpr std::string_view DateHeaderName = "date";

// Success alone is not enough: a service that reports success but hands back no client also fails
// the construction, so GetTime can use the client without a null check.
oxa::objptr_t<IHttpClient> CreateClient(oxa::IServiceLocator* locator)
{
    const auto service = oxa::GetInterface<IHttpClientService>(locator);
    oxa::objptr_t<IHttpClient> client;
    oxa::CheckResult(service->CreateClient(client.Receive()));
    oxa::Check(client.Get() != nullptr);
    return client;
}

// Held to the same rule as the client: a null tracer fails the construction.
oxa::objptr_t<oxa::ITracer> TakeTracer(oxa::IServiceLocator* locator)
{
    oxa::Check(locator != nullptr);
    oxa::objptr_t<oxa::ITracer> tracer;
    oxa::CheckResult(locator->GetService(oxa::ITracer::Iid, 0, tracer.ReceiveObject()));
    oxa::Check(tracer.Get() != nullptr);
    return tracer;
}

// The location is a parameter so that the record names the place of the failed request in GetTime,
// not this helper.
void TraceRequestFailure(oxa::ITracer* tracer, oxa::result_t code, std::source_location where) noexcept
{
    oxa::tracer::RecordStream record(tracer, oxa::trace_level::Error);
    // A record that did not open takes no text, so the work of filling it is skipped.
    if (!record) {
        return;
    }
    // The expression texts below are plain literals. They do not follow the code, so renaming
    // something in GetTime leaves the traced text as it is.
    const oxa::SourceLocation place = oxa::SourceLocation::From(where);
    oxa::tracer::WriteCheckFailure(record, place.file, static_cast<std::int32_t>(place.line),
                                   "m_httpClient->MakeRequest(m_url, params, requestType, 0, 0, response)",
                                   "OXA_SUCCEEDED(_result)", code);
    record.Commit();
}

} // namespace

TimeControlHttp::TimeControlHttp(oxa::IServiceLocator* locator,
                                 const wz::time_control::HttpTimeServerSettings& settings)
    : m_httpClient(CreateClient(locator)), m_tracer(TakeTracer(locator)), m_settings(settings)
{}

// Writes `time` only on success; on false the caller's value is untouched.
bool TimeControlHttp::GetTime(std::uint64_t& time)
{
    try {
        app_core::http_client::RequestParameters parameters;
        parameters.connectionTimeoutMs = m_settings.serverConnectionTimeoutMs;
        parameters.responseTimeoutMs = m_settings.serverResponseTimeoutMs;
        app_core::http_client::Response response;
        const oxa::result_t code = m_httpClient->MakeRequest(m_settings.url, parameters, RequestType, 0, 0, response);
        if (oxa::Failed(code)) {
            TraceRequestFailure(m_tracer.Get(), code, std::source_location::current());
            return false;
        }
        for (const auto& header : response.headers) {
            // The header's name is lowered before the comparison, so Date, DATE and date all
            // match.
            if (helpers::ToLower(header.name).view() == DateHeaderName) {
                // The first matching header decides. If its value does not parse, the exception
                // ends the search and the result is false, even if another Date header follows.
                time = ParseHttpDate(header.value.view());
                return true;
            }
        }
        return false;
    } catch (const std::exception&) {
        // No usable time from this server: the next source is asked. Only a refused request is
        // worth a trace; a server's odd date is not.
        return false;
    }
}

} // namespace wz::services::time_control_internal
