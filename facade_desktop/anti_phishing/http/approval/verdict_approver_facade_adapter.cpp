#include "facade_desktop/anti_phishing/http/approval/verdict_approver_facade_adapter.h"

#include "internal/helpers/approval/client_process_approval.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <cstdint>
#include <utility>

namespace wz::anti_phishing {
namespace {

class VerdictApproverFacadeAdapter : public anti_phishing_facade::IVerdictApprover,
                                     public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                     oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<anti_phishing_facade::IVerdictApprover>;

    explicit VerdictApproverFacadeAdapter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(oxa::objptr_t<IHostVerdictApprover> hostApprover,
                    oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor) noexcept
    {
        m_hostApprover = std::move(hostApprover);
        m_processMonitor = std::move(processMonitor);
    }

    oxa::result_t ApproveVerdict(const anti_phishing_facade::VerdictApprovalRequest* request,
                                 std::uint8_t* approved) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(request != nullptr && approved != nullptr);
            return wz::helpers::ApproveForClientProcess(
                Tracer(), m_processMonitor.Get(), request->processId, *approved, [&](std::uint64_t uniqueProcessId) {
                    const HostApprovalRequest question{request->url, uniqueProcessId, request->source};
                    return m_hostApprover->ApproveVerdict(&question, approved);
                });
        });
    }

private:
    oxa::objptr_t<IHostVerdictApprover> m_hostApprover;
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_processMonitor;
};

} // namespace

oxa::objptr_t<anti_phishing_facade::IVerdictApprover>
CreateVerdictApproverFacadeAdapter(oxa::IServiceLocator* locator, IHostVerdictApprover* hostApprover,
                                   app_ctrl::IProcessMonitor* processMonitor)
{
    oxa::Check(hostApprover != nullptr && processMonitor != nullptr);
    return oxa::MakeLocatorObject<anti_phishing_facade::IVerdictApprover, VerdictApproverFacadeAdapter>(
        locator, oxa::objptr_t<IHostVerdictApprover>(hostApprover),
        oxa::objptr_t<app_ctrl::IProcessMonitor>(processMonitor));
}

} // namespace wz::anti_phishing
