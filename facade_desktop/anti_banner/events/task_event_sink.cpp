#include "facade_desktop/anti_banner/events/task_event_sink.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

namespace wz::anti_banner {
namespace {

using anti_banner_facade::VerdictReason;
using anti_banner_facade::VerdictSource;

TrafficEventReason ReasonOf(const anti_banner_facade::Verdict& verdict) noexcept
{
    switch (verdict.source) {
    case VerdictSource::DataBase:
        switch (verdict.reason) {
        case VerdictReason::WhiteWebPage:
            return TrafficEventReason::DataBaseWhiteWebPage;
        case VerdictReason::WhiteRequestUrl:
            return TrafficEventReason::DataBaseWhiteRequestUrl;
        case VerdictReason::BlackRequestUrl:
            return TrafficEventReason::DataBaseBlackRequestUrl;
        case VerdictReason::PartnerWebPage:
            return TrafficEventReason::DataBasePartnerWebPage;
        default:
            return TrafficEventReason::Other;
        }
    case VerdictSource::UserLists:
        switch (verdict.reason) {
        case VerdictReason::WhiteDomain:
            return TrafficEventReason::UserListsWhiteDomain;
        case VerdictReason::WhiteRequestUrl:
            return TrafficEventReason::UserListsWhiteRequestUrl;
        case VerdictReason::BlackRequestUrl:
            return TrafficEventReason::UserListsBlackRequestUrl;
        default:
            return TrafficEventReason::Other;
        }
    default:
        return TrafficEventReason::Other;
    }
}

} // namespace

TaskEventSink::TaskEventSink(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_trafficEvents(oxa::GetInterface<ITrafficBlockEventSink>(Locator())),
      m_browserEvents(oxa::GetInterface<IBrowserBlockEventSink>(Locator())),
      m_listener(oxa::GetInterface<IAntiBannerEventListener>(Locator()))
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "TaskEventSink created");
}

oxa::result_t TaskEventSink::OnUrlAnalyzed(const anti_banner_facade::AnalysisEvent& event) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const bool blocked = event.verdict.reason == VerdictReason::BlackRequestUrl;
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "TaskEventSink. Publish block (traffic) event to product");
        const oxa::result_t published = m_trafficEvents->PublishTrafficEvent(
            {event.url, event.referer, blocked, event.processId, ReasonOf(event.verdict)});
        oxa::tracer::Trace(
            Tracer(), oxa::trace_level::Info,
            "TaskEventSink. Publish block (traffic) event to product, result = ", oxa::tracer::Code{published});
        if (!blocked) {
            return;
        }
        // The page that made the request is where the plugin shows the blocked request.
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                           "TaskEventSink. Publish block (traffic/browser) event to plugin");
        const oxa::result_t told = m_listener->OnBlockEvent({event.referer, event.processId, 1});
        oxa::tracer::Trace(
            Tracer(), oxa::trace_level::Info,
            "TaskEventSink. Publish block (traffic/browser) event to plugin, result = ", oxa::tracer::Code{told});
    });
}

void TaskEventSink::WebPageProcessed(const oxa::string16_t& user,
                                     const browser_integration::anti_banner::PageProcessedInfo& info)
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "TaskEventSink. WebPageProcessed for user = ", user,
                       ", pid = ", info.processId, ", blocked amount = ", info.blockedAmount);
    const oxa::string16_t pageUrl = helpers::text::CastToUtf16(info.pageUrl);
    // One browser event per hidden element: the host counts them one by one.
    for (std::uint32_t element = 0; element < info.blockedAmount; ++element) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "TaskEventSink. Publish block (browser) event to product");
        const oxa::result_t published = m_browserEvents->PublishBrowserEvent({pageUrl, info.processId});
        oxa::tracer::Trace(
            Tracer(), oxa::trace_level::Info,
            "TaskEventSink. Publish block (browser) event to product, result = ", oxa::tracer::Code{published});
    }
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                       "TaskEventSink. Publish block (traffic/browser) event to plugin");
    const oxa::result_t told = m_listener->OnBlockEvent({pageUrl, info.processId, info.blockedAmount});
    oxa::tracer::Trace(
        Tracer(), oxa::trace_level::Info,
        "TaskEventSink. Publish block (traffic/browser) event to plugin, result = ", oxa::tracer::Code{told});
}

oxa::objptr_t<TaskEventSink> CreateTaskEventSink(oxa::IServiceLocator* locator)
{
    oxa::Object<TaskEventSink, oxa::LocatorObjectFactory>* created = nullptr;
    oxa::CheckResult(oxa::CreateLocatorObject<TaskEventSink>(locator, &created));
    return oxa::objptr_t<TaskEventSink>::Adopt(created);
}

} // namespace wz::anti_banner
