// Whether the tracking-protection engine can handle the traffic of a process: only some browsers,
// from some version on, qualify. The checker keeps the host's process monitor and supported-process
// registry for its life and no other state; any thread.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "app_ctrl/supported_process_registry.h"
#include "oxa/object.h"
#include "oxa/objptr.h"

#include <cstdint>

namespace wz::dnt {

class SupportedBrowserChecker
{
public:
    // Takes the process monitor (0x5553FB2B) and the registry (0x4727F798), both mandatory: a
    // missing one throws oxa::GetInterfaceException.
    explicit SupportedBrowserChecker(oxa::IServiceLocator* locator);

    // A process that the monitor cannot give throws as GetProcessByPid does; a registry failure
    // other than "not supported" throws oxa::CheckResultFailedException with its code.
    bool IsSupportedBrowser(std::uint32_t processId) const;

private:
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor;
    oxa::objptr_t<app_ctrl::ISupportedProcessRegistry> m_registry;
};

} // namespace wz::dnt
