// The component behind class 0x4940A5A5 (wz/anti_phishing/monitor.h): the switch with which the
// host turns anti-phishing web filtering on. Each session it creates makes the request and
// response filter factories over the host's approver, filter-events sink and block-page
// provider, hands both the filter settings of the session, and registers them with the host's
// pipeline under one registration, with the suspicious-domain TLS filter when the monitor's
// settings ask for it; the registration lasts until the host releases the session. The host's
// configuration thread calls Construct before it creates sessions; neither call takes a lock.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "wz/anti_phishing/monitor.h"

namespace wz::anti_phishing {

class Monitor : public IMonitor,
                public IAntiPhishingMonitorConstruct,
                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IMonitor, IAntiPhishingMonitorConstruct>;

    explicit Monitor(oxa::IServiceLocator* locator);

    // Takes the pipeline service, the custom URL processor, the process monitor and, with TLS on,
    // the suspicious-domain TLS filter from the locator. Any failure leaves nothing registered.
    oxa::result_t CreateSession(const MonitorSessionParameters* parameters, const MonitorSessionSettings* settings,
                                IMonitorSession** session) noexcept override;
    // Replaces the settings of the sessions made afterwards; null is refused with 0x80000046.
    oxa::result_t Construct(const MonitorSettings* settings) noexcept override;

private:
    MonitorSettings m_settings;
};

} // namespace wz::anti_phishing
