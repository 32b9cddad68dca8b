/*
 * Resolves a process ID to a process object, then asks the registry which browser it is. An
 * unsupported process gives an empty optional, while real failures are thrown.
 */
#include "internal/helpers/process_info/supported_process_checker.h"

#include "internal/helpers/process_info/process_wrappers.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"

namespace wz::helpers {

SupportedProcessChecker::SupportedProcessChecker(oxa::IServiceLocator* locator)
    : m_monitor(oxa::GetInterface<app_ctrl::IProcessMonitor>(locator)),
      m_registry(oxa::GetInterface<app_ctrl::ISupportedProcessRegistry>(locator))
{}

std::optional<app_ctrl::BrowserInfo> SupportedProcessChecker::FindBrowser(std::uint32_t processId) const
{
    const auto process = GetProcessByPid(m_monitor.Get(), processId);
    app_ctrl::BrowserInfo browser;
    const oxa::result_t found = m_registry->GetBrowserInfo(process.Get(), &browser);
    // Tested before CheckResult, which would otherwise turn the ordinary answer "not a supported
    // browser" into an exception.
    if (found == oxa::result::NotFound) {
        return std::nullopt;
    }
    oxa::CheckResult(found);
    return browser;
}

} // namespace wz::helpers
