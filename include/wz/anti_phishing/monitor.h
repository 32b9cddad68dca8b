// The switch with which the host turns anti-phishing web filtering on. A monitor session keeps the
// anti-phishing request and response filters, and optionally the suspicious-domain TLS filter,
// registered with the host's pipeline for as long as the host holds it. Through the session's
// parameters the host approves detections and hears what became of every filtered page.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/anti_phishing/response_provider.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::anti_phishing {

inline constexpr oxa::clsid_t MonitorClassId = 0x4940A5A5;

struct HostApprovalRequest
{
    oxa::string16_t url;
    std::uint64_t uniqueProcessId = 0;
    anti_phishing_facade::DetectSource source = anti_phishing_facade::DetectSource::None;
};

// The host's answer whether a detection stands. May block until it is decided; any thread.
struct IHostVerdictApprover : oxa::IObject
{
    // Slot 3: `approved` 0 means the user chose to open the page; it comes preset to 1.
    virtual oxa::result_t ApproveVerdict(const HostApprovalRequest* request, std::uint8_t* approved) noexcept = 0;
};

struct FilterVerdictEvent
{
    oxa::string16_t url;
    std::uint64_t uniqueProcessId = 0;
    std::uint32_t detected = 0;
    anti_phishing_facade::DetectSource source = anti_phishing_facade::DetectSource::None;
    oxa::string16_t attackTargetUrl;
};

struct FilterDetectionEvent
{
    oxa::string16_t url;
    std::uint64_t uniqueProcessId = 0;
    anti_phishing_facade::DetectSource source = anti_phishing_facade::DetectSource::None;
    oxa::string16_t attackTargetUrl;
};

// The host's receiver of what became of each filtered response: one call a session. The filters
// ignore its results; any thread.
struct IHttpFilterEventsSink : oxa::IObject
{
    // Slot 3: the session's outcome, blocked or not.
    virtual oxa::result_t OnFinalVerdict(const FilterVerdictEvent* event) noexcept = 0;
    // Slot 4: an approved detection that the filter blocked.
    virtual oxa::result_t OnApprovedDetection(const FilterDetectionEvent* event) noexcept = 0;
    // Slot 5: a late detection that neither the filter nor the browser blocked.
    virtual oxa::result_t OnNotBlockedDetection(const FilterDetectionEvent* event) noexcept = 0;
};

struct MonitorSettings
{
    // Non-zero: sessions also register the suspicious-domain TLS filter.
    std::uint8_t sslFilterEnabled = 0;
    // The value word of the TLS registration.
    std::uint32_t sslFilterValue = 1;
    // The second value word of both HTTP registrations.
    std::uint32_t httpFilterValue = 1;
};

struct MonitorSessionParameters
{
    IHostVerdictApprover* verdictApprover = nullptr;
    // May be null: nothing is reported.
    IHttpFilterEventsSink* filterEvents = nullptr;
    // May be null: the block page comes from the module's page provider.
    IResponseProvider* responseProvider = nullptr;
};

struct MonitorSessionSettings
{
    std::uint8_t useHeuristicAnalyzer = 0;
};

// A handle: the registration lasts while the host holds it.
struct IMonitorSession : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB3C34CDA;
};

struct IMonitor : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x703D92CB;

    // Slot 3: registers the filters; `session` gets one reference. On failure nothing stays
    // registered.
    virtual oxa::result_t CreateSession(const MonitorSessionParameters* parameters,
                                        const MonitorSessionSettings* settings, IMonitorSession** session) noexcept = 0;
};

struct IAntiPhishingMonitorConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x3A87185A;

    virtual oxa::result_t Construct(const MonitorSettings* settings) noexcept = 0;
};

} // namespace wz::anti_phishing
