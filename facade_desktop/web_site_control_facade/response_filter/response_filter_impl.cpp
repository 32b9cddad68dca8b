#include "facade_desktop/web_site_control_facade/response_filter/response_filter_impl.h"

#include "facade_desktop/common/http/extract_connection_info.h"
#include "facade_desktop/common/http/filter_session_wrapper.h"
#include "facade_desktop/web_site_control_facade/links/block_page_links.h"
#include "facade_desktop/web_site_control_facade/response_filter/content_blocker_callback.h"
#include "facade_desktop/web_site_control_facade/response_filter/facade_session_wrapper.h"
#include "facade_desktop/web_site_control_facade/tools/block_page.h"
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
#include <ios>
#include <utility>

namespace wz::web_site_control {
namespace {

namespace http = traffic_processing::protocollers::http;
namespace pipeline = traffic_processing::protocollers::http::pipeline;
using wz::helpers::web_site_control::FilterVerdictText;

constexpr auto ActionDone = static_cast<std::uint32_t>(pipeline::ActionStatus::Done);

wz::helpers::tracer::FilterTracePrefix& TracePrefix()
{
    static wz::helpers::tracer::FilterTracePrefix prefix("response_filter:");
    return prefix;
}

class ResponseFilterImpl : public pipeline::IFilter,
                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<pipeline::IFilter>;

    explicit ResponseFilterImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    ~ResponseFilterImpl()
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "filter is destroyed");
    }

    void Initialize(pipeline::IResponseFilterSession* session,
                    oxa::objptr_t<IWebSiteControlFacadeSession> facadeSession,
                    oxa::objptr_t<browser_integration::content_blocker::IContentBlocker> contentBlocker,
                    std::shared_ptr<const FilterContext> context)
    {
        m_session = wz::http::pipeline::ResponseSessionWrapper(session);
        m_url = m_session.GetRequestUrl();
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "filter is created. Url: ", m_url);
        m_facadeSession = FacadeSessionWrapper(std::move(facadeSession));
        oxa::Check(context != nullptr);
        m_contentBlocker = std::move(contentBlocker);
        m_context = std::move(context);
    }

    oxa::result_t OnData(const http::ByteRange* chunk) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            if (m_done) {
                return;
            }
            m_facadeSession.OnContentData(chunk);
            const Verdict verdict = m_facadeSession.GetVerdict();
            if (!verdict.serviceVerdict.isFinal) {
                // The host decides what a held body does meanwhile; its answer changes nothing here.
                static_cast<void>(m_session.GetController()->Hold());
                return;
            }
            if (verdict.serviceVerdict.recommendedAction == RecommendedAction::Deny) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "got final verdict: ", FilterVerdictText{verdict});
                BlockData(verdict);
                return;
            }
            oxa::CheckResult(m_session.GetController()->LetGo());
        });
    }

    oxa::result_t OnEndOfData() noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            if (m_done) {
                return;
            }
            m_facadeSession.OnContentEnd();
            const Verdict verdict = m_facadeSession.GetVerdict();
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "got final verdict: ", FilterVerdictText{verdict});
            if (verdict.serviceVerdict.recommendedAction != RecommendedAction::Allow) {
                BlockData(verdict);
            }
        });
    }

private:
    void BlockData(const Verdict& verdict)
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "final Web Site Control deny - block data");
        m_done = true;
        if (!ReplaceWithNotificationHtml(verdict)) {
            BlockViaController();
        }
    }

    bool ReplaceWithNotificationHtml(const Verdict& verdict) const
    {
        if (!CanMakeBlockPage(m_context->services)) {
            return false;
        }
        try {
            const std::uint32_t processId = wz::http::ExtractProcessInfo(m_session.GetConnection().Get()).processId;
            const oxa::string16_t userId =
                UserIdFromProcessId(static_cast<std::int32_t>(processId), m_context->processMonitor.Get());
            const oxa::string16_t pageUrl = m_session.GetRequestUrlW();
            const BlockedRequest request{userId, m_url, pageUrl, processId, verdict};
            const auto response =
                MakeBlockPageResponse(Locator(), *m_context, request, m_session.GetRequestHeader().Get());

            std::uint32_t status = ActionDone;
            const oxa::result_t replaced = m_session.GetController()->Replace(response.Get(), &status, nullptr);
            if (oxa::Failed(replaced)) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Error,
                                   "failed to replace message with notification html: ", replaced);
                return false;
            }
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "response content is replaced with notification html");
            return status == ActionDone;
        } catch (...) {
            static_cast<void>(oxa::ManageException(Tracer()));
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Error,
                           "failed to provide notification html. See previous messages for details");
        return false;
    }

    void BlockViaController() const
    {
        std::uint32_t status = ActionDone;
        const oxa::result_t blocked = m_session.GetController()->Block(&status);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "block signal has been sent to session controller");
        if ((oxa::Failed(blocked) || status != ActionDone) && m_contentBlocker) {
            BlockViaContentBlocker();
        }
    }

    void BlockViaContentBlocker() const
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Url ", m_url, " is not blocked via TP, blocking via CB");
        const auto callback = CreateContentBlockerCallback(Locator(), m_url);
        const oxa::result_t result = m_contentBlocker->Block(callback.Get());
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Content blocker block result: ", std::hex, result);
    }

    wz::http::pipeline::ResponseSessionWrapper m_session{nullptr};
    oxa::string8_t m_url;
    FacadeSessionWrapper m_facadeSession;
    oxa::objptr_t<browser_integration::content_blocker::IContentBlocker> m_contentBlocker;
    std::shared_ptr<const FilterContext> m_context;
    // Set when the filter starts to block: it then ignores the rest of the exchange.
    bool m_done = false;
};

} // namespace

oxa::objptr_t<pipeline::IFilter>
CreateResponseFilter(oxa::IServiceLocator* locator, pipeline::IResponseFilterSession* session,
                     oxa::objptr_t<IWebSiteControlFacadeSession> facadeSession,
                     oxa::objptr_t<browser_integration::content_blocker::IContentBlocker> contentBlocker,
                     std::shared_ptr<const FilterContext> context)
{
    oxa::Check(locator != nullptr);
    const auto tracer = wz::CreateTracerSocks(locator, TracePrefix().Next());
    const auto filterLocator = wz::CreateServiceLocatorSocks(locator, tracer.Get());
    return oxa::MakeLocatorObject<pipeline::IFilter, ResponseFilterImpl>(
        filterLocator.Get(), session, std::move(facadeSession), std::move(contentBlocker), std::move(context));
}

} // namespace wz::web_site_control
