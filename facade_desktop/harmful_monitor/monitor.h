// The component behind class 0x34649BA9 (wz/harmful/monitor.h). It keeps only the process and
// culture services of its block pages: each session it creates has its own white list, filter
// factories, block page and registration, which last until the host lets the session go.
// Sessions are made and released on host threads; the monitor takes no lock.
#pragma once

#include "internal/helpers/process_info/extract_process_culture.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "wz/harmful/monitor.h"

namespace wz::harmful {

class Monitor : public IMonitor, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IMonitor>;

    // Takes the process monitor and the image-path and culture services (all mandatory).
    explicit Monitor(oxa::IServiceLocator* locator);
    ~Monitor();

    // Both callbacks must be set. Takes the filter factory provider, the URL matcher factory, the
    // custom URL processor, the harmful block-page service, the browser content blocker, the
    // category analyzer factory, the decode-decision service and the pipeline service from the
    // locator; any failure leaves nothing registered.
    oxa::result_t CreateSession(const MonitorCallbacks& callbacks, const Settings& settings,
                                IMonitorSession** session) noexcept override;

private:
    const helpers::ServiceBundle m_pageServices;
};

} // namespace wz::harmful
