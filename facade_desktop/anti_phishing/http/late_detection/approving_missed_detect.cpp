/*
 * Puts the user's earlier say between a late cloud detection and the object that would have the
 * browser block the page. The factory checks its collaborators and stores them through Initialize;
 * SendBlockEvent later passes the shared late-detection helper two callbacks, one that asks the
 * approver and one that reports a refusal. The stored members are not written again after
 * Initialize, so calls need no lock.
 */
#include "facade_desktop/anti_phishing/http/late_detection/approving_missed_detect.h"

#include "facade_desktop/anti_phishing/http/common/analysis_result.h"
#include "internal/helpers/approval/late_detection_approval.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace wz::anti_phishing::http {
namespace {

using anti_phishing_facade::DetectSource;

class ApprovingMissedDetect : public wz::http::IHttpMissedDetect,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::http::IHttpMissedDetect>;

    explicit ApprovingMissedDetect(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // Has to run before SendBlockEvent, which dereferences all three pointers untested. The URL is
    // the object's own string, so a late answer does not depend on the session's copy still being
    // there.
    void Initialize(oxa::objptr_t<anti_phishing_facade::IVerdictApprover> approver,
                    oxa::objptr_t<wz::http::IHttpMissedDetect> downstream,
                    oxa::objptr_t<IFilterEventsDispatcher> dispatcher, oxa::string16_t url,
                    std::uint32_t processId) noexcept
    {
        m_approver = std::move(approver);
        m_downstream = std::move(downstream);
        m_dispatcher = std::move(dispatcher);
        m_url = std::move(url);
        m_processId = processId;
    }

    oxa::result_t SendBlockEvent() noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            // The template argument is the type of the approver's answer and has to match the out
            // parameter of ApproveVerdict. The last callback serves the refusal: it publishes a
            // detection with approved 0, which the dispatcher turns into a final verdict that
            // still says phishing.
            return wz::helpers::ApproveLateDetection<std::uint8_t>(
                Tracer(), "wz::anti_phishing::http::ApprovingMissedDetect::OnMissedDetect", m_url, *m_downstream,
                [&](std::uint8_t& approved) {
                    // The source is fixed as Cloud because a late answer comes from there. The
                    // request is a local and lives just as long as the approver's call, and the
                    // approver writes its answer straight into the helper's variable.
                    const anti_phishing_facade::VerdictApprovalRequest request{
                        m_url, {}, m_processId, DetectSource::Cloud, {}};
                    return m_approver->ApproveVerdict(&request, &approved);
                },
                [&] { m_dispatcher->PublishAnalysisResult(MakeDetectedResult(DetectSource::Cloud, {}, 0)); });
        });
    }

private:
    oxa::objptr_t<anti_phishing_facade::IVerdictApprover> m_approver;
    oxa::objptr_t<wz::http::IHttpMissedDetect> m_downstream;
    oxa::objptr_t<IFilterEventsDispatcher> m_dispatcher;
    oxa::string16_t m_url;
    std::uint32_t m_processId = 0;
};

} // namespace

oxa::objptr_t<wz::http::IHttpMissedDetect>
CreateApprovingMissedDetect(oxa::IServiceLocator* locator, anti_phishing_facade::IVerdictApprover* approver,
                            wz::http::IHttpMissedDetect* downstream, IFilterEventsDispatcher* dispatcher,
                            const oxa::string16_t& url, std::uint32_t processId)
{
    // Nulls are stopped here because nothing later tests these pointers.
    oxa::Check(approver != nullptr && downstream != nullptr && dispatcher != nullptr);
    // Each raw pointer is wrapped in an owning one, so the caller may drop its own references once
    // this returns.
    return oxa::MakeLocatorObject<wz::http::IHttpMissedDetect, ApprovingMissedDetect>(
        locator, oxa::objptr_t<anti_phishing_facade::IVerdictApprover>(approver),
        oxa::objptr_t<wz::http::IHttpMissedDetect>(downstream), oxa::objptr_t<IFilterEventsDispatcher>(dispatcher), url,
        processId);
}

} // namespace wz::anti_phishing::http
