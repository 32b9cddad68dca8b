#include "host/category_blocker_events.h"

namespace wz::host {

oxa::result_t HarmfulEventsRecorder::OnAllowed(const wz::harmful::AllowInfo& info) noexcept
{
    return KeepAndAnswer([&] {
        return HarmfulEvent{HarmfulEventKind::Allowed, std::u16string(info.url.view()), info.uniqueProcessId,
                            info.declinedByUser};
    });
}

oxa::result_t HarmfulEventsRecorder::OnBlocked(const wz::harmful::DetectionInfo& detection) noexcept
{
    return KeepAndAnswer([&] {
        return HarmfulEvent{HarmfulEventKind::Blocked, std::u16string(detection.url.view()), detection.uniqueProcessId,
                            0};
    });
}

oxa::result_t HarmfulEventsRecorder::OnMissedDetection(const wz::harmful::DetectionInfo& detection) noexcept
{
    return KeepAndAnswer([&] {
        return HarmfulEvent{HarmfulEventKind::MissedDetection, std::u16string(detection.url.view()),
                            detection.uniqueProcessId, 0};
    });
}

oxa::result_t AdwareEventsRecorder::OnBlocked(const wz::adware::AdwareSiteInfo& site) noexcept
{
    return KeepAndAnswer(
        [&] { return AdwareEvent{AdwareEventKind::Blocked, std::string(site.host.view()), site.processId}; });
}

oxa::result_t AdwareEventsRecorder::OnNotBlocked(const wz::adware::AdwareSiteInfo& site) noexcept
{
    return KeepAndAnswer(
        [&] { return AdwareEvent{AdwareEventKind::NotBlocked, std::string(site.host.view()), site.processId}; });
}

oxa::result_t BlockedSitesRecorder::OnSiteBlocked(const wz::web_site_blocker::BlockedSiteEvent& event) noexcept
{
    return KeepAndAnswer([&] {
        return BlockedSite{std::u16string(event.url.view()),
                           std::vector<std::uint32_t>(event.categoryIds.begin(), event.categoryIds.end()),
                           event.firstFlag, event.secondFlag};
    });
}

} // namespace wz::host
