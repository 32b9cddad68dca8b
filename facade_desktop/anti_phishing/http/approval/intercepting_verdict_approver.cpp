#include "facade_desktop/anti_phishing/http/approval/intercepting_verdict_approver.h"

#include "internal/helpers/locked_object/locked_object.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace wz::anti_phishing {
namespace {

class InterceptingVerdictApprover : public IInterceptingVerdictApprover,
                                    public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                    oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IInterceptingVerdictApprover>;

    explicit InterceptingVerdictApprover(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(oxa::objptr_t<anti_phishing_facade::IVerdictApprover> approver,
                    oxa::objptr_t<ITemporaryWhiteUrls> whiteList, const oxa::string8_t& sessionUrl)
    {
        m_approver = std::move(approver);
        m_whiteList = std::move(whiteList);
        m_sessionUrl = sessionUrl;
        m_askedSessionUrl = wz::helpers::text::ToUtf16Replacing(sessionUrl);
    }

    oxa::result_t ApproveVerdict(const anti_phishing_facade::VerdictApprovalRequest* request,
                                 std::uint8_t* approved) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(request != nullptr && approved != nullptr);
            oxa::CheckResult(m_approver->ApproveVerdict(request, approved));
            if (*approved == 0) {
                // The user chose to open the page: it passes until it falls off the list.
                oxa::CheckResult(
                    m_whiteList->Add(WhiteListKey(request->url), {request->source, request->attackTargetUrl}));
            }
            // Made before the lock is taken, and the record it replaces let go after.
            auto record = std::make_shared<const ApprovalRecord>(ApprovalRecord{*request, *approved});
            std::swap(*m_lastApproval.Lock(), record);
        });
    }

    std::shared_ptr<const ApprovalRecord> LastApproval() const override
    {
        return *m_lastApproval.Lock();
    }

private:
    // The list is keyed by the bytes the filters read. The question carries the session's URL as
    // 16-bit text, in which a byte that was no UTF-8 stands as U+FFFD, so its UTF-8 would be a key
    // that no lookup uses.
    oxa::string8_t WhiteListKey(const oxa::string16_t& askedUrl) const
    {
        if (askedUrl == m_askedSessionUrl) {
            return m_sessionUrl;
        }
        return wz::helpers::text::CastToUtf8(askedUrl);
    }

    oxa::objptr_t<anti_phishing_facade::IVerdictApprover> m_approver;
    oxa::objptr_t<ITemporaryWhiteUrls> m_whiteList;
    oxa::string8_t m_sessionUrl;
    oxa::string16_t m_askedSessionUrl;
    mutable wz::helpers::LockedObject<std::shared_ptr<const ApprovalRecord>> m_lastApproval;
};

} // namespace

oxa::objptr_t<IInterceptingVerdictApprover>
CreateInterceptingVerdictApprover(oxa::IServiceLocator* locator, anti_phishing_facade::IVerdictApprover* approver,
                                  ITemporaryWhiteUrls* whiteList, const oxa::string8_t& sessionUrl)
{
    oxa::Check(approver != nullptr && whiteList != nullptr);
    return oxa::MakeLocatorObject<IInterceptingVerdictApprover, InterceptingVerdictApprover>(
        locator, oxa::objptr_t<anti_phishing_facade::IVerdictApprover>(approver),
        oxa::objptr_t<ITemporaryWhiteUrls>(whiteList), sessionUrl);
}

} // namespace wz::anti_phishing
