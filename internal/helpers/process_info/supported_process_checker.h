// Whether the host supports the client process of a connection or request, and as which browser:
// the process from the host's process monitor, then the host's registry of supported applications.
// The checker keeps both services for its life and no other state; any thread.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "app_ctrl/supported_process_registry.h"
#include "oxa/object.h"
#include "oxa/objptr.h"

#include <cstdint>
#include <optional>

namespace wz::helpers {

class SupportedProcessChecker
{
public:
    // Takes the process monitor (0x5553FB2B) and the registry (0x4727F798), both mandatory: a
    // missing one throws oxa::GetInterfaceException.
    explicit SupportedProcessChecker(oxa::IServiceLocator* locator);

    // The browser of the process `processId`, or nothing when the registry does not support it
    // (0x8000004C). A process that the monitor cannot give throws as GetProcessByPid does; any
    // other failure of the registry throws oxa::CheckResultFailedException with its code.
    std::optional<app_ctrl::BrowserInfo> FindBrowser(std::uint32_t processId) const;

    bool IsSupported(std::uint32_t processId) const
    {
        return FindBrowser(processId).has_value();
    }

private:
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor;
    oxa::objptr_t<app_ctrl::ISupportedProcessRegistry> m_registry;
};

} // namespace wz::helpers
