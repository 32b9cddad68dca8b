#include "services/visited_site_statistics_sender/visited_site_statistics_sender_factory.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "services/visited_site_statistics_sender/visited_site_statistics_sender.h"

namespace wz::visited_site {

VisitedSiteStatisticsSenderFactory::VisitedSiteStatisticsSenderFactory(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator)
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "VisitedSiteStatisticsSenderFactory created");
}

oxa::result_t VisitedSiteStatisticsSenderFactory::Create(IVisitedSiteStatisticsSender** sender) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                           "VisitedSiteStatisticsSenderFactory. Is about to create IVisitedSiteStatisticsSender");
        oxa::Check(sender != nullptr);
        oxa::Object<VisitedSiteStatisticsSender, oxa::LocatorObjectFactory>* created = nullptr;
        // The creation traces its own failure.
        const oxa::result_t result = oxa::CreateLocatorObject<VisitedSiteStatisticsSender>(Locator(), &created);
        if (oxa::Failed(result)) {
            return result;
        }
        *sender = created;
        return oxa::result::Ok;
    });
}

} // namespace wz::visited_site
