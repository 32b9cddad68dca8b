// The component behind class 0x4F93EC1B (wz/arenix/monitor.h). It keeps nothing of its own: each
// session it creates has its own white list, filter factories, block page and registration, which
// last until the host lets the session go. Sessions are made and released on host threads; the
// monitor takes no lock.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "wz/arenix/monitor.h"

namespace wz::arenix {

class Monitor : public IMonitor, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IMonitor>;

    explicit Monitor(oxa::IServiceLocator* locator);

    // Takes the filter factory provider, the URL matcher factory, the custom URL processor, the
    // block-page service, the process and culture services, the browser content blocker, the
    // category analyzer factory and the pipeline service from the locator; any failure leaves
    // nothing registered.
    oxa::result_t CreateSession(IMonitorSession** session) noexcept override;
};

} // namespace wz::arenix
