#include "facade_desktop/anti_banner/facade/filter.h"

#include "facade_desktop/anti_banner/facade/verdict_text.h"
#include "facade_desktop/common/http/extract_connection_info.h"
#include "facade_desktop/common/http/extract_header_field.h"
#include "facade_desktop/common/http/filter_session_wrapper.h"
#include "facade_desktop/common/http/http_response_generator.h"
#include "internal/helpers/pipeline/session_information.h"
#include "internal/helpers/text/case_conversion.h"
#include "internal/helpers/tracer/filter_trace_prefix.h"
#include "internal/helpers/tracer/service_locator_socks.h"
#include "internal/helpers/tracer/tracer_socks.h"
#include "internal/helpers/user_info/extract_user_id.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "traffic_processing/http_message_factory.h"

#include <cstdint>
#include <string_view>

namespace wz::anti_banner_facade {
namespace {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;

constexpr const char* RequestedWithField = "X-Requested-With";
constexpr std::string_view XmlHttpRequest = "xmlhttprequest";

// Numbers the filters of the module's life in their traces.
wz::helpers::tracer::FilterTracePrefix& FilterPrefix()
{
    static wz::helpers::tracer::FilterTracePrefix prefix("filter:");
    return prefix;
}

// What the filter reads of its request; kept only while the filter is made.
struct RequestFacts
{
    RequestInfo request;
    std::uint32_t processId = 0;
    oxa::bytes_t userId;
    // The "X-Requested-With" value as sent, for the trace.
    oxa::string8_t requestedWith;
};

class Filter : public pipeline::IFilter, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IFilter>;

    explicit Filter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, " filter is created");
    }

    ~Filter()
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, " filter is destroyed");
    }

    // The request is decided before its body comes.
    oxa::result_t OnData(const http::ByteRange* /*chunk*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t OnEndOfData() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    void Initialize(pipeline::IRequestFilterSession* session, const FilterServices& services)
    {
        const wz::http::pipeline::RequestSessionWrapper wrapper(session);
        const auto controller = wrapper.GetController();
        const RequestFacts facts = ReadRequest(wrapper, services);

        Verdict verdict;
        const oxa::result_t analyzed = services.urlAnalyzer->AnalyzeUrl(facts.request, facts.userId, &verdict);
        oxa::CheckResult(analyzed);
        const RequestInfo& request = facts.request;
        if (analyzed == oxa::result::False) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "url = ", request.url,
                               " to be skipped due Analyzer's decision");
            // The request goes on whatever the host answers: there is nothing else to do with it.
            static_cast<void>(controller->LetGo());
            return;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "url = ", request.url, ", referer = ", request.referer,
                           ", contentType = ", request.contentType, ", request method = ", facts.requestedWith,
                           ", verdict = ", VerdictText{verdict});

        if (verdict.reason == VerdictReason::BlackRequestUrl) {
            Block(wrapper, *controller, services, facts, verdict);
        } else {
            static_cast<void>(controller->LetGo());
        }

        const AnalysisEvent event{request.url, wz::helpers::text::CastToUtf16(request.referer), verdict,
                                  facts.processId};
        oxa::CheckResult(services.eventSink->OnUrlAnalyzed(event));
    }

private:
    static RequestFacts ReadRequest(const wz::http::pipeline::RequestSessionWrapper& session,
                                    const FilterServices& services)
    {
        RequestFacts facts;
        const auto header = session.GetRequestHeader();
        facts.request.referer = wz::helpers::GetReferer(header.Get());
        facts.request.url = wz::helpers::text::CastToUtf16(session.GetRequestUrl());
        facts.request.contentType = wz::helpers::GetContentType(header.Get());
        facts.requestedWith = wz::helpers::ExtractHeaderField(oxa::string8_t(RequestedWithField),
                                                              oxa::objptr_t<http::IMessageHeader>(header.Get()));
        facts.request.isXmlHttpRequest = wz::helpers::ToLower(facts.requestedWith).view() == XmlHttpRequest;
        facts.processId = wz::http::ExtractProcessInfo(session.GetConnection().Get()).processId;
        facts.userId = wz::helpers::GetUserId(facts.processId, services.processServices.processMonitor.Get());
        return facts;
    }

    // Answers the request with the stub that stands in for the advertisement.
    void Block(const wz::http::pipeline::RequestSessionWrapper& session,
               pipeline::IRequestSessionController& controller, const FilterServices& services,
               const RequestFacts& facts, const Verdict& verdict) const
    {
        const wz::helpers::ProcessCulture culture =
            wz::helpers::ExtractProcessCulture(facts.processId, services.processServices);
        const auto stubs = oxa::RequireObject<IResponseProvider>([&](IResponseProvider** provider) {
            return services.responseServiceProvider->GetResponse(&culture, provider);
        });
        oxa::bytes_t body;
        oxa::string8_t contentType;
        oxa::CheckResult(stubs->GetResponse(facts.request.url, &verdict, &body, &contentType));

        const auto requestHeader = session.GetRequestHeader();
        const wz::http::HttpResponseGenerator generator(oxa::GetInterface<http::IHttpMessageFactory>(Locator()));
        const http::ByteRange range{body.data(), body.data() + body.size()};
        http::IHttpMessage* generated = nullptr;
        generator.GenerateHttpResponse(requestHeader.Get(), range, contentType.c_str(), &generated);
        const auto response = oxa::objptr_t<http::IHttpMessage>::Adopt(generated);
        oxa::CheckResult(controller.SetResponse(response.Get()));
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, " Banner: ", facts.request.url, " is blocked");
    }
};

} // namespace

oxa::objptr_t<pipeline::IFilter> CreateFilter(oxa::IServiceLocator* locator, pipeline::IRequestFilterSession* session,
                                              const FilterServices& services)
{
    const auto tracer = wz::CreateTracerSocks(locator, FilterPrefix().Next());
    const auto prefixed = wz::CreateServiceLocatorSocks(locator, tracer.Get());
    return oxa::MakeLocatorObject<pipeline::IFilter, Filter>(prefixed.Get(), session, services);
}

} // namespace wz::anti_banner_facade
