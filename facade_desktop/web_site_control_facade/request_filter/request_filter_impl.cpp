#include "facade_desktop/web_site_control_facade/request_filter/request_filter_impl.h"

#include "facade_desktop/common/http/extract_connection_info.h"
#include "facade_desktop/common/http/filter_session_wrapper.h"
#include "facade_desktop/web_site_control_facade/links/block_page_links.h"
#include "facade_desktop/web_site_control_facade/request_filter/url_analyzer_wrapper.h"
#include "facade_desktop/web_site_control_facade/tools/block_page.h"
#include "internal/helpers/pipeline/session_information.h"
#include "internal/helpers/tracer/filter_trace_prefix.h"
#include "internal/helpers/tracer/service_locator_socks.h"
#include "internal/helpers/tracer/tracer_socks.h"
#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <cstdint>
#include <utility>

namespace wz::web_site_control {
namespace {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;
using wz::helpers::web_site_control::FilterVerdictText;

wz::helpers::tracer::FilterTracePrefix& TracePrefix()
{
    static wz::helpers::tracer::FilterTracePrefix prefix("request_filter:");
    return prefix;
}

class RequestFilterImpl : public pipeline::IFilter,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IFilter>;

    explicit RequestFilterImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    ~RequestFilterImpl()
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "filter is destroyed");
    }

    void Initialize(pipeline::IRequestFilterSession* session, oxa::objptr_t<IWebSiteControlUrlAnalyzer> analyzer,
                    std::shared_ptr<const FilterContext> context)
    {
        m_session = wz::http::pipeline::RequestSessionWrapper(session);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "filter is created. Url: ", m_session.GetRequestUrl());
        m_analyzer = helper::UrlAnalyzerWrapper(std::move(analyzer));
        oxa::Check(context != nullptr);
        m_context = std::move(context);
    }

    // The request is judged at its first chunk or at its end, whichever comes first.
    oxa::result_t OnData(const http::ByteRange* /*chunk*/) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] { AnalyzeRequestUrl(); });
    }
    oxa::result_t OnEndOfData() noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] { AnalyzeRequestUrl(); });
    }

private:
    std::uint32_t ClientProcessId() const
    {
        return wz::http::ExtractProcessInfo(m_session.GetConnection().Get()).processId;
    }

    void AnalyzeRequestUrl()
    {
        if (m_analyzed) {
            return;
        }
        const std::uint32_t processId = ClientProcessId();
        const oxa::string16_t userId =
            UserIdFromProcessId(static_cast<std::int32_t>(processId), m_context->processMonitor.Get());
        const oxa::string8_t url = m_session.GetRequestUrl();
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "URL being analyzed: ", url, ", userId: ", userId);

        RequestInfo request;
        request.url = url;
        wz::http::AddressToString(wz::http::ExtractHostAddress(m_session.GetConnection().Get()), request.hostAddress);
        request.referer = wz::helpers::GetRequestReferer(m_session.GetSession().Get());
        request.processId = static_cast<std::int32_t>(processId);

        const Verdict verdict = m_analyzer.Analyze(userId, request);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "got verdict on request: ", FilterVerdictText{verdict});
        m_analyzed = true;

        if (verdict.serviceVerdict.recommendedAction != RecommendedAction::Deny) {
            // A refused LetGo leaves the request on its way all the same.
            static_cast<void>(m_session.GetController()->LetGo());
            return;
        }
        if (!ReplaceWithBlockPage(userId, url, verdict)) {
            std::uint32_t status = 0;
            oxa::CheckResult(m_session.GetController()->Block(&status));
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "block signal has been sent to session controller");
        }
    }

    bool ReplaceWithBlockPage(const oxa::string16_t& userId, const oxa::string8_t& url, const Verdict& verdict) const
    {
        if (!CanMakeBlockPage(m_context->services)) {
            return false;
        }
        try {
            const oxa::string16_t pageUrl = m_session.GetRequestUrlW();
            const BlockedRequest request{userId, url, pageUrl, ClientProcessId(), verdict};
            const auto response =
                MakeBlockPageResponse(Locator(), *m_context, request, m_session.GetRequestHeader().Get());
            oxa::CheckResult(m_session.GetController()->SetResponse(response.Get()));
            return true;
        } catch (...) {
            static_cast<void>(oxa::ManageException(Tracer()));
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Error,
                           "failed to provide response. See previous messages for details");
        return false;
    }

    wz::http::pipeline::RequestSessionWrapper m_session{nullptr};
    helper::UrlAnalyzerWrapper m_analyzer;
    std::shared_ptr<const FilterContext> m_context;
    // Set once the analyzer has answered.
    bool m_analyzed = false;
};

} // namespace

oxa::objptr_t<pipeline::IFilter> CreateRequestFilter(oxa::IServiceLocator* locator,
                                                     pipeline::IRequestFilterSession* session,
                                                     oxa::objptr_t<IWebSiteControlUrlAnalyzer> analyzer,
                                                     std::shared_ptr<const FilterContext> context)
{
    oxa::Check(locator != nullptr);
    const auto tracer = wz::CreateTracerSocks(locator, TracePrefix().Next());
    const auto filterLocator = wz::CreateServiceLocatorSocks(locator, tracer.Get());
    return oxa::MakeLocatorObject<pipeline::IFilter, RequestFilterImpl>(filterLocator.Get(), session,
                                                                        std::move(analyzer), std::move(context));
}

} // namespace wz::web_site_control
