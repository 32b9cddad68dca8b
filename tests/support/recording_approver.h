// The caller's verdict approver of the anti-phishing tests: keeps every question it is asked,
// approves unless told to refuse, and answers a failure code, leaving the answer alone, when told
// to. Any thread.
#pragma once

#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/anti_phishing_facade/verdict_approver.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace wz::tests {

struct ApprovalQuestion
{
    std::u16string url;
    std::u16string referer;
    std::uint32_t processId = 0;
    anti_phishing_facade::DetectSource source = anti_phishing_facade::DetectSource::None;
    std::u16string attackTargetUrl;

    friend bool operator==(const ApprovalQuestion&, const ApprovalQuestion&) = default;
};

class RecordingApprover final : public host::HostObject<anti_phishing_facade::IVerdictApprover>
{
public:
    oxa::result_t ApproveVerdict(const anti_phishing_facade::VerdictApprovalRequest* request,
                                 std::uint8_t* approved) noexcept override
    {
        m_asked.Add({std::u16string(request->url.view()), std::u16string(request->referer.view()), request->processId,
                     request->source, std::u16string(request->attackTargetUrl.view())});
        const oxa::result_t failure = m_failure.load();
        if (oxa::Failed(failure)) {
            return failure;
        }
        *approved = m_approve.load();
        return oxa::result::Ok;
    }

    // 0 refuses every detection from now on.
    void Approve(std::uint8_t approve)
    {
        m_approve = approve;
    }
    void Fail(oxa::result_t code)
    {
        m_failure = code;
    }
    std::vector<ApprovalQuestion> Asked() const
    {
        return m_asked.All();
    }

private:
    std::atomic<std::uint8_t> m_approve{1};
    std::atomic<oxa::result_t> m_failure{oxa::result::Ok};
    host::KeptRecords<ApprovalQuestion> m_asked;
};

} // namespace wz::tests
