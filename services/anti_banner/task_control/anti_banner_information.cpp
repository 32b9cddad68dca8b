/*
 * Looks the partner list up once, in the constructor, and answers each GetPartnerSites from the
 * pointer kept then, with null standing for an empty answer instead of an error.
 */
#include "services/anti_banner/task_control/anti_banner_information.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

namespace wz::anti_banner {

AntiBannerInformation::AntiBannerInformation(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{
    const oxa::result_t found = Locator()->GetService(IPartnerInformation::Iid, 0, m_partners.ReceiveObject());
    if (oxa::Failed(found)) {
        // A failed lookup hands out no reference, whatever it left in the pointer.
        m_partners.Detach();
    }
    // Tests the pointer and not the code, so a lookup that succeeds but yields nothing is traced
    // too.
    if (!m_partners) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning,
                           "Couldn't get IPartnerInformation interface: ", oxa::tracer::Code{found});
    }
}

oxa::result_t AntiBannerInformation::GetPartnerSites(oxa::types::vector_t<oxa::string16_t>* sites) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(sites != nullptr);
        if (!m_partners) {
            // Entries the caller already had in the vector must not pass for partner sites.
            sites->clear();
            return;
        }
        oxa::CheckResult(m_partners->GetPartnerSites(sites));
    });
}

} // namespace wz::anti_banner
