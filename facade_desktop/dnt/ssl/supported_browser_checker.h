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

// Whether the engine handles the process `process` that the registry knows as `browser`, on a
// system whose version word is `windowsVersionWord` (major x 65536 + minor). Asks the process, and
// for some browsers its parent, for their command lines; a command line that cannot be read does
// not count against the process. Never throws.
bool IsEngineSupportedBrowser(const app_ctrl::BrowserInfo& browser, app_ctrl::IProcess& process,
                              std::uint32_t windowsVersionWord) noexcept;

class SupportedBrowserChecker
{
public:
    // Takes the process monitor (0x5553FB2B) and the registry (0x4727F798), both mandatory: a
    // missing one throws oxa::GetInterfaceException.
    explicit SupportedBrowserChecker(oxa::IServiceLocator* locator);

    // IsEngineSupportedBrowser on this system's version word. A process that the monitor cannot
    // give throws as GetProcessByPid does; a registry failure other than "not supported" throws
    // oxa::CheckResultFailedException with its code.
    bool IsSupportedBrowser(std::uint32_t processId) const;

private:
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor;
    oxa::objptr_t<app_ctrl::ISupportedProcessRegistry> m_registry;
};

} // namespace wz::dnt
