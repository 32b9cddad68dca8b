#include "facade_desktop/browse_detector/web_session_monitor_events.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"
#include "wz/url_reputation/async_request.h"

#include <utility>
#include <vector>

namespace wz::browse_detection {

namespace {

using browser_integration::web_session_monitor::IWebSession;
using browser_integration::web_session_monitor::SessionId;

SessionId IdOf(IWebSession* session)
{
    oxa::Check(session != nullptr);
    SessionId id{};
    oxa::CheckResult(session->GetId(&id));
    return id;
}

} // namespace

WebSessionMonitorEvents::WebSessionMonitorEvents(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void WebSessionMonitorEvents::Initialize(oxa::objptr_t<IBrowseDetectionSink> sink)
{
    m_sink = std::move(sink);
    const auto factory = oxa::GetInterface<url_reputation::wcc::ICloudAnalyzerFactory>(Locator());
    oxa::CheckResult(factory->CreateAsyncAnalyzer(url_reputation::AnalyzerMode::CloudOnly, m_analyzer.Receive()));
    oxa::Check(static_cast<bool>(m_analyzer));
}

void WebSessionMonitorEvents::Stop() noexcept
{
    const std::lock_guard lock(m_mutex);
    m_stopped = true;
}

oxa::result_t WebSessionMonitorEvents::OnSessionActivated(IWebSession* session) noexcept
{
    return SetActive(session, true);
}

oxa::result_t WebSessionMonitorEvents::OnSessionDeactivated(IWebSession* session) noexcept
{
    return SetActive(session, false);
}

oxa::result_t WebSessionMonitorEvents::OnSessionCreated(IWebSession* session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const SessionId id = IdOf(session);
        oxa::string16_t url;
        oxa::CheckResult(session->GetUrl(&url));
        const auto notifier =
            oxa::MakeLocatorObject<BrowseDetectionNotifierObject, BrowseDetectionNotifier>(Locator(), std::move(url));

        // The lookup is never cancelled nor repeated: the notifier keeps its answer.
        oxa::objptr_t<url_reputation::IAsyncRequest> request;
        const oxa::result_t started = m_analyzer->AnalyzeAsync(notifier->Url(), notifier.Get(), request.Receive());
        if (oxa::Failed(started)) {
            // A failed start hands out no reference, whatever it left in the pointer.
            request.Detach();
            oxa::CheckResult(started);
        }
        request.Reset();

        const std::lock_guard lock(m_mutex);
        m_sessions.try_emplace(id, notifier);
    });
}

oxa::result_t WebSessionMonitorEvents::OnSessionClosed(IWebSession* session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const SessionId id = IdOf(session);
        // Released after the lock.
        oxa::objptr_t<BrowseDetectionNotifierObject> closed;
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_sessions.find(id); found != m_sessions.end()) {
            closed = std::move(found->second);
            m_sessions.erase(found);
        }
    });
}

oxa::result_t WebSessionMonitorEvents::SetActive(IWebSession* session, bool active) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const SessionId id = IdOf(session);
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_sessions.find(id); found != m_sessions.end()) {
            found->second->SetActive(active);
        }
    });
}

oxa::result_t WebSessionMonitorEvents::Run() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        std::vector<BrowseReport> reports;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopped) {
                return;
            }
            for (const auto& session : m_sessions) {
                if (auto report = session.second->Report()) {
                    reports.push_back(std::move(*report));
                }
            }
        }
        for (const BrowseReport& report : reports) {
            static_cast<void>(
                oxa::AtBoundary(Tracer(), [&] { oxa::CheckResult(m_sink->OnBrowse(report.url, report.categories)); }));
        }
    });
}

} // namespace wz::browse_detection
