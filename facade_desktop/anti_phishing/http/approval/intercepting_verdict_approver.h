// The approver of one filtered HTTP session, over whichever approver its filter factory holds: it
// passes every question on, puts a URL whose verdict was refused on the anti-phishing temporary
// white list, and keeps the last question and its answer, from which the filters build the
// session's analysis result. The request side and a late cloud answer may approve at once; the
// record is replaced and read whole under its own lock, which is never held while the inner
// approver or the white list is called.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/verdict_approver.h"

#include <cstdint>
#include <memory>

namespace wz::anti_phishing {

// A completed approval: the whole question and the answer byte.
struct ApprovalRecord
{
    anti_phishing_facade::VerdictApprovalRequest request;
    std::uint8_t approved = 1;
};

class IInterceptingVerdictApprover : public anti_phishing_facade::IVerdictApprover
{
public:
    // The last approval that completed; null before the first. A failed one leaves the record as
    // it was.
    virtual std::shared_ptr<const ApprovalRecord> LastApproval() const = 0;
};

// Takes a reference to each; a null one throws CheckFailedException, a failure to make the object
// CheckResultFailedException with its code. `sessionUrl` is the session's URL as the filters read
// it and look it up on the white list: a refused question about it lists those very bytes, which
// need not be UTF-8, and a question about another URL lists the UTF-8 of the question's URL.
oxa::objptr_t<IInterceptingVerdictApprover>
CreateInterceptingVerdictApprover(oxa::IServiceLocator* locator, anti_phishing_facade::IVerdictApprover* approver,
                                  ITemporaryWhiteUrls* whiteList, const oxa::string8_t& sessionUrl);

} // namespace wz::anti_phishing
