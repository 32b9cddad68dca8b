#include "facade_desktop/missed_http_detect/missed_http_detect_dispatcher.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <utility>

namespace wz::http {

MissedHttpDetectDispatcher::MissedHttpDetectDispatcher(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void MissedHttpDetectDispatcher::Initialize(MissedDetection detection,
                                            oxa::objptr_t<plugins::content_blocker::IConsumedContentBlocker> blocker,
                                            oxa::objptr_t<IHttpNotBlockedDetect> sink)
{
    m_utf8Url = wz::helpers::text::ToUtf8(detection.url);
    m_detection = std::move(detection);
    m_blocker = std::move(blocker);
    m_sink = std::move(sink);
}

oxa::result_t MissedHttpDetectDispatcher::SendBlockEvent() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::http::MissedHttpDetectDispatcher::SendBlockEvent",
                           "url = '", m_detection.url, "', processId = ", m_detection.processId,
                           " sending block request..");

        oxa::Object<ContentBlockCallback, oxa::LocatorObjectFactory>* created = nullptr;
        oxa::CheckResult(oxa::CreateLocatorObject<ContentBlockCallback>(Locator(), &created));
        const auto callback = oxa::objptr_t<plugins::content_blocker::IConsumedContentBlockerCallback>::Adopt(created);
        created->Initialize(m_sink, m_detection);

        oxa::CheckResult(m_blocker->Block(m_utf8Url, m_detection.processId, callback.Get()));
    });
}

ContentBlockCallback::ContentBlockCallback(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void ContentBlockCallback::Initialize(oxa::objptr_t<IHttpNotBlockedDetect> sink, MissedDetection detection) noexcept
{
    m_sink = std::move(sink);
    m_detection = std::move(detection);
}

oxa::result_t ContentBlockCallback::OnBlockResults(std::int32_t result) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "OnBlockResults ", "url = '", m_detection.url, "', ",
                           "processId = ", m_detection.processId, ", block result = ", result);
        if (result != plugins::content_blocker::NotBlocked) {
            return;
        }
        oxa::CheckResult(m_sink->OnNotBlockedDetect(m_detection.url, m_detection.processId));
    });
}

} // namespace wz::http
