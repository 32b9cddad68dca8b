/*
 * Looks up the browser behind a process ID and judges it by type, major version and, for type 1 on
 * newer systems, command line. IsSupportedBrowser gathers the facts from the host, while
 * IsEngineSupportedBrowser decides on the values it is given.
 */
#include "facade_desktop/dnt/ssl/supported_browser_checker.h"

#include "internal/helpers/process_info/process_wrappers.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/sys_info/sys_info.h"
#include "oxa/result.h"

#include <string_view>

namespace wz::dnt {
namespace {

// The host's browser types that the engine knows.
constexpr std::uint32_t BrowserType1 = 1;
constexpr std::uint32_t BrowserType2 = 2;
constexpr std::uint32_t BrowserType5 = 5;
constexpr std::uint32_t BrowserType8 = 8;

// Lowest major versions accepted, inclusive: type 2 fails at 30 and passes at 31.
constexpr std::uint16_t FirstType1Version = 8;
constexpr std::uint16_t FirstType2Version = 31;
constexpr std::uint16_t FirstType5Version = 36;

// From this system version on, a type-1 browser also runs as the system's default-browser
// server, whose traffic the engine cannot handle.
constexpr std::uint32_t FirstBrowserServerSystem = 0x60002;
constexpr std::u16string_view BrowserServerSwitch = u"-ServerName:DefaultBrowserServer";

// Whether `process` was started as the default-browser server; a command line that cannot be read
// is not.
bool IsBrowserServer(app_ctrl::IProcess& process) noexcept
{
    app_ctrl::ProcessStrings strings;
    if (oxa::Failed(process.GetStrings(&strings))) {
        return false;
    }
    // An exact, case-sensitive match anywhere in the command line, so other arguments may surround
    // the switch.
    return strings.commandLine.view().find(BrowserServerSwitch) != std::u16string_view::npos;
}

bool PassesCommandLineTest(app_ctrl::IProcess& process, std::uint32_t windowsVersionWord) noexcept
{
    // System 6.1 gives 0x60001, which is below 0x60002, so it passes without a command line being
    // read; 6.2 gives 0x60002 and is examined.
    if (windowsVersionWord < FirstBrowserServerSystem) {
        return true;
    }
    if (IsBrowserServer(process)) {
        return false;
    }
    // A process without the switch is still turned down if its direct parent carries it. Only one
    // generation is followed, and a parent that is missing or cannot be had does not count against
    // the process.
    oxa::objptr_t<app_ctrl::IProcess> parent;
    if (oxa::Failed(process.GetParent(parent.Receive())) || !parent) {
        return true;
    }
    return !IsBrowserServer(*parent);
}

} // namespace

bool IsEngineSupportedBrowser(const app_ctrl::BrowserInfo& browser, app_ctrl::IProcess& process,
                              std::uint32_t windowsVersionWord) noexcept
{
    switch (browser.type) {
    case BrowserType8:
        return true;
    case BrowserType2:
        return browser.major >= FirstType2Version;
    case BrowserType5:
        return browser.major >= FirstType5Version;
    case BrowserType1:
        // The version is compared first, so a type-1 browser at major version 7 is refused without
        // asking for its command line.
        return browser.major >= FirstType1Version && PassesCommandLineTest(process, windowsVersionWord);
    default:
        return false;
    }
}

SupportedBrowserChecker::SupportedBrowserChecker(oxa::IServiceLocator* locator)
    : m_monitor(oxa::GetInterface<app_ctrl::IProcessMonitor>(locator)),
      m_registry(oxa::GetInterface<app_ctrl::ISupportedProcessRegistry>(locator))
{}

bool SupportedBrowserChecker::IsSupportedBrowser(std::uint32_t processId) const
{
    const auto process = helpers::GetProcessByPid(m_monitor.Get(), processId);
    app_ctrl::BrowserInfo browser;
    const oxa::result_t found = m_registry->GetBrowserInfo(process.Get(), &browser);
    // An unknown process is an ordinary "no" here, so NotFound must be handled before CheckResult
    // would throw on it.
    if (found == oxa::result::NotFound) {
        return false;
    }
    oxa::CheckResult(found);
    return IsEngineSupportedBrowser(browser, *process, oxa::sys_info::GetWindowsVersionWord());
}

} // namespace wz::dnt
