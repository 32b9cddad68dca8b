// What the host hands the anti-phishing monitor session: its approver of detections, with no user
// to ask, which approves every detection at once unless a test has it refuse a URL (as a user who
// chose to open the page) or fail; and its receiver of what became of each filtered response. Both
// keep what they were given, in order, failed calls included. The module gets them with its
// monitor session, not from the locator. Any thread.
#pragma once

#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"
#include "wz/anti_phishing/monitor.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace wz::host {

struct PhishingApproval
{
    std::u16string url;
    std::uint64_t uniqueProcessId = 0;
    wz::anti_phishing_facade::DetectSource source = wz::anti_phishing_facade::DetectSource::None;

    friend bool operator==(const PhishingApproval&, const PhishingApproval&) = default;
};

class PhishingVerdictApprover final : public HostObject<wz::anti_phishing::IHostVerdictApprover>
{
public:
    oxa::result_t ApproveVerdict(const wz::anti_phishing::HostApprovalRequest* request,
                                 std::uint8_t* approved) noexcept override;

    // The detections of `url`, compared as the module gives it, are refused from now on.
    void Refuse(std::u16string url);
    // ApproveVerdict answers `code` from now on and writes nothing; 0 makes it work again.
    void Fail(oxa::result_t code);

    void KeepRecords(bool keep) noexcept
    {
        m_asked.Keep(keep);
    }
    std::vector<PhishingApproval> Asked() const;

private:
    mutable std::mutex m_mutex;
    std::set<std::u16string> m_refused;
    oxa::result_t m_failure = oxa::result::Ok;
    KeptRecords<PhishingApproval> m_asked;
};

enum class FilterEventKind : std::uint8_t
{
    FinalVerdict,
    ApprovedDetection,
    NotBlockedDetection,
};

struct FilterEvent
{
    FilterEventKind kind = FilterEventKind::FinalVerdict;
    std::u16string url;
    std::uint64_t uniqueProcessId = 0;
    // Always 1 but for final verdicts.
    std::uint32_t detected = 1;
    wz::anti_phishing_facade::DetectSource source = wz::anti_phishing_facade::DetectSource::None;
    std::u16string attackTargetUrl;

    friend bool operator==(const FilterEvent&, const FilterEvent&) = default;
};

class FilterEventsRecorder final : public HostObject<wz::anti_phishing::IHttpFilterEventsSink>
{
public:
    oxa::result_t OnFinalVerdict(const wz::anti_phishing::FilterVerdictEvent* event) noexcept override;
    oxa::result_t OnApprovedDetection(const wz::anti_phishing::FilterDetectionEvent* event) noexcept override;
    oxa::result_t OnNotBlockedDetection(const wz::anti_phishing::FilterDetectionEvent* event) noexcept override;

    void KeepRecords(bool keep) noexcept
    {
        m_events.Keep(keep);
    }
    std::vector<FilterEvent> Events() const;

private:
    oxa::result_t KeepDetection(FilterEventKind kind, const wz::anti_phishing::FilterDetectionEvent* event) noexcept;

    KeptRecords<FilterEvent> m_events;
};

} // namespace wz::host
