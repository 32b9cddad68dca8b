// Whether a phishing verdict stands: the analyzers and sessions ask before a detection becomes
// final, and the host or the user may refuse it. The call may block until the host has decided;
// any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::anti_phishing_facade {

struct VerdictApprovalRequest
{
    oxa::string16_t url;
    // The referring page, or whatever the caller knows of its client; may be empty.
    oxa::string16_t referer;
    // 0 when the caller has none.
    std::uint32_t processId = 0;
    DetectSource source = DetectSource::None;
    // The site that the page imitates, as the heuristic engine named it; may be empty.
    oxa::string16_t attackTargetUrl;
};

struct IVerdictApprover : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x1A7F315E;

    // Slot 3: `approved` 1, the verdict stands; 0, it was refused. Callers preset it to 1, so an
    // approver that returns without writing it approves. 0 or more: answered.
    virtual oxa::result_t ApproveVerdict(const VerdictApprovalRequest* request, std::uint8_t* approved) noexcept = 0;
};

} // namespace wz::anti_phishing_facade
