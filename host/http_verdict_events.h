// The host's receiver of what became of each URL that the anti-malware filters judged: it keeps
// every event, of all three kinds, in the order they came, and answers 0. The module gets it with
// its monitor session, not from the locator. Any thread.
#pragma once

#include "host/host_object.h"
#include "host/kept_records.h"
#include "host/verdict_approver.h"
#include "wz/anti_malware/monitor.h"

#include <cstdint>
#include <vector>

namespace wz::host {

enum class VerdictEventKind : std::uint8_t
{
    Passed,
    Blocked,
    NotBlocked,
};

struct VerdictEvent
{
    VerdictEventKind kind = VerdictEventKind::Passed;
    HostUrlVerdict verdict;
    // Why a URL passed; NotDetected for the other kinds.
    wz::anti_malware::PassReason passReason = wz::anti_malware::PassReason::NotDetected;

    friend bool operator==(const VerdictEvent&, const VerdictEvent&) = default;
};

class HttpVerdictEvents final : public HostObject<wz::anti_malware::IHttpVerdictEvents>
{
public:
    oxa::result_t OnUrlPassed(const wz::anti_malware::UrlPassedEvent& event) noexcept override;
    oxa::result_t OnUrlBlocked(const wz::anti_malware::ProcessUrlVerdict& verdict) noexcept override;
    oxa::result_t OnUrlNotBlocked(const wz::anti_malware::ProcessUrlVerdict& verdict) noexcept override;

    // Whether the events are kept for Events: at first they are.
    void KeepRecords(bool keep) noexcept
    {
        m_events.Keep(keep);
    }
    std::vector<VerdictEvent> Events() const;

private:
    oxa::result_t Keep(VerdictEventKind kind, const oxa::string16_t& url, std::uint64_t uniqueProcessId,
                       wz::anti_malware::DetectSource detectSource, wz::anti_malware::PassReason passReason) noexcept;

    KeptRecords<VerdictEvent> m_events;
};

} // namespace wz::host
