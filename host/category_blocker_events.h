// What the host hands the category blockers to hear what they did: the harmful-site monitor's
// events (a page allowed, blocked, or missed because the answer came after it had gone), the
// adware blocker's (a site blocked or not blocked) and the web site blocker's blocked sites. Each
// keeps what it was given, in order, for the tests to read, and answers 0 unless a test chose
// otherwise. The module gets them
// with its sessions and facade, not from the locator. Any thread.
#pragma once

#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"
#include "wz/adware/http_blocker.h"
#include "wz/harmful/monitor.h"
#include "wz/web_site_blocker/web_site_blocker.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wz::host {

enum class HarmfulEventKind : std::uint8_t
{
    Allowed,
    Blocked,
    MissedDetection,
};

struct HarmfulEvent
{
    HarmfulEventKind kind = HarmfulEventKind::Allowed;
    std::u16string url;
    std::uint64_t uniqueProcessId = 0;
    // Only an allowed page has it.
    std::uint8_t declinedByUser = 0;

    friend bool operator==(const HarmfulEvent&, const HarmfulEvent&) = default;
};

class HarmfulEventsRecorder final : public RecordingSink<wz::harmful::IMonitorEvents, HarmfulEvent>
{
public:
    oxa::result_t OnAllowed(const wz::harmful::AllowInfo& info) noexcept override;
    oxa::result_t OnBlocked(const wz::harmful::DetectionInfo& detection) noexcept override;
    oxa::result_t OnMissedDetection(const wz::harmful::DetectionInfo& detection) noexcept override;
};

enum class AdwareEventKind : std::uint8_t
{
    Blocked,
    NotBlocked,
};

struct AdwareEvent
{
    AdwareEventKind kind = AdwareEventKind::Blocked;
    std::string host;
    std::uint32_t processId = 0;

    friend bool operator==(const AdwareEvent&, const AdwareEvent&) = default;
};

class AdwareEventsRecorder final : public RecordingSink<wz::adware::IHttpBlockerEvents, AdwareEvent>
{
public:
    oxa::result_t OnBlocked(const wz::adware::AdwareSiteInfo& site) noexcept override;
    oxa::result_t OnNotBlocked(const wz::adware::AdwareSiteInfo& site) noexcept override;
};

struct BlockedSite
{
    std::u16string url;
    std::vector<std::uint32_t> categoryIds;
    std::uint8_t firstFlag = 0;
    std::uint8_t secondFlag = 0;

    friend bool operator==(const BlockedSite&, const BlockedSite&) = default;
};

class BlockedSitesRecorder final : public RecordingSink<wz::web_site_blocker::IWebSiteBlockerEventsSink, BlockedSite>
{
public:
    oxa::result_t OnSiteBlocked(const wz::web_site_blocker::BlockedSiteEvent& event) noexcept override;

    std::vector<BlockedSite> Sites() const
    {
        return Events();
    }
};

} // namespace wz::host
