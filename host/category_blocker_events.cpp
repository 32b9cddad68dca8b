#include "host/category_blocker_events.h"

#include "internal/oxa/boundary.h"

namespace wz::host {

oxa::result_t HarmfulEventsRecorder::OnAllowed(const wz::harmful::AllowInfo& info) noexcept
{
    return oxa::AtBoundarySilently([&] {
        m_events.Add(
            {HarmfulEventKind::Allowed, std::u16string(info.url.view()), info.uniqueProcessId, info.declinedByUser});
    });
}

oxa::result_t HarmfulEventsRecorder::OnBlocked(const wz::harmful::DetectionInfo& detection) noexcept
{
    return oxa::AtBoundarySilently([&] {
        m_events.Add({HarmfulEventKind::Blocked, std::u16string(detection.url.view()), detection.uniqueProcessId, 0});
    });
}

oxa::result_t HarmfulEventsRecorder::OnMissedDetection(const wz::harmful::DetectionInfo& detection) noexcept
{
    return oxa::AtBoundarySilently([&] {
        m_events.Add(
            {HarmfulEventKind::MissedDetection, std::u16string(detection.url.view()), detection.uniqueProcessId, 0});
    });
}

std::vector<HarmfulEvent> HarmfulEventsRecorder::Events() const
{
    return m_events.All();
}

oxa::result_t AdwareEventsRecorder::OnBlocked(const wz::adware::AdwareSiteInfo& site) noexcept
{
    return oxa::AtBoundarySilently(
        [&] { m_events.Add({AdwareEventKind::Blocked, std::string(site.host.view()), site.processId}); });
}

oxa::result_t AdwareEventsRecorder::OnNotBlocked(const wz::adware::AdwareSiteInfo& site) noexcept
{
    return oxa::AtBoundarySilently(
        [&] { m_events.Add({AdwareEventKind::NotBlocked, std::string(site.host.view()), site.processId}); });
}

std::vector<AdwareEvent> AdwareEventsRecorder::Events() const
{
    return m_events.All();
}

oxa::result_t BlockedSitesRecorder::OnSiteBlocked(const wz::web_site_blocker::BlockedSiteEvent& event) noexcept
{
    return oxa::AtBoundarySilently([&] {
        m_sites.Add({std::u16string(event.url.view()),
                     std::vector<std::uint32_t>(event.categoryIds.begin(), event.categoryIds.end()), event.firstFlag,
                     event.secondFlag});
    });
}

std::vector<BlockedSite> BlockedSitesRecorder::Sites() const
{
    return m_sites.All();
}

} // namespace wz::host
