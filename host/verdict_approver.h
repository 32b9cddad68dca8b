// The host's approver of anti-malware detections, with no user to ask: it approves every verdict
// at once, on the caller's thread, unless a test has it refuse the verdicts of one URL or of all
// (as a user who chose to open the page) or fail. It records every verdict it was asked, in order,
// failed calls included. The module gets it with its monitor session, not from the locator. Any
// thread.
#pragma once

#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"
#include "wz/anti_malware/monitor.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace wz::host {

// A verdict on one URL in one process, as the host got it.
struct HostUrlVerdict
{
    std::u16string url;
    std::uint64_t uniqueProcessId = 0;
    wz::anti_malware::DetectSource detectSource = wz::anti_malware::DetectSource::Undefined;

    friend bool operator==(const HostUrlVerdict&, const HostUrlVerdict&) = default;
};

class VerdictApprover final : public HostObject<wz::anti_malware::IHostVerdictApprover>
{
public:
    oxa::result_t ApproveVerdict(const wz::anti_malware::ProcessUrlVerdict* verdict, bool* approved) noexcept override;

    // The verdicts of `url`, compared as the module gives it, are refused from now on.
    void Refuse(std::u16string url);
    // Every verdict is refused from now on; false refuses only the URLs told.
    void RefuseAll(bool refused);
    // ApproveVerdict answers `code` from now on and writes nothing; 0 makes it work again.
    void Fail(oxa::result_t code);

    // Whether the verdicts asked are kept for Asked: at first they are.
    void KeepRecords(bool keep) noexcept
    {
        m_asked.Keep(keep);
    }
    std::vector<HostUrlVerdict> Asked() const;

private:
    mutable std::mutex m_mutex;
    std::set<std::u16string> m_refused;
    bool m_refusesAll = false;
    oxa::result_t m_failure = oxa::result::Ok;
    KeptRecords<HostUrlVerdict> m_asked;
};

} // namespace wz::host
