// The component behind class 0x045A9BA8 (wz/dnt/control.h): the sink of the task-state changes
// that the control reports, which it sends to the cloud statistics as settings changes, when the
// host's statistics sender wants them. It keeps no state besides that sender. Any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "pnx/statistics_sender.h"
#include "wz/dnt/control.h"

namespace wz::dnt {

class DntTaskStateChangedEventHandler : public IDntTaskStateChangedEvent,
                                        public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IDntTaskStateChangedEvent>;

    // A locator without the statistics sender throws oxa::GetInterfaceException.
    explicit DntTaskStateChangedEventHandler(oxa::IServiceLocator* locator);

    // Both answer 0: what the sender makes of the record is not the caller's concern.
    oxa::result_t OnDntTaskStarted() noexcept override;
    oxa::result_t OnDntTaskStopped() noexcept override;

private:
    const oxa::objptr_t<pnx::IStatisticsSender> m_sender;
};

} // namespace wz::dnt
