// The host's registry of supported applications, asked about processes of the host's process
// monitor.
#include "app_ctrl/process_monitor.h"
#include "app_ctrl/supported_process_registry.h"
#include "host/process_monitor.h"
#include "host/supported_process_registry.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace {

using app_ctrl::BrowserInfo;

// Lookups here take two steps: the monitor turns a process id into a process object, and the
// registry matches that process's image against its own table. The monitor knows two processes and
// the registry lists the image of one, which gives a hit and a miss from the same fixture. The
// tests check the record on a hit, and the code and the untouched record on a miss or a null
// argument.
constexpr std::uint32_t BrowserId = 4100;
constexpr std::uint32_t ShellId = 500;
constexpr BrowserInfo Browser{2, 120, 0, 6099, 71};

wz::host::ProcessRecord Record(std::uint32_t processId, std::u16string image)
{
    wz::host::ProcessRecord process;
    process.processId = processId;
    // Reusing the process id is enough here because the two records have different ids.
    process.uniqueId = processId;
    process.imageFileName = std::move(image);
    return process;
}

class SupportedProcesses : public ::testing::Test
{
protected:
    oxa::objptr_t<app_ctrl::IProcess> Process(std::uint32_t processId)
    {
        oxa::objptr_t<app_ctrl::IProcess> process;
        // Reported without ending the test, since a fatal assertion is not possible in a function
        // that returns a value.
        EXPECT_EQ(m_monitor->GetProcessByPID(processId, process.Receive()), oxa::result::Ok);
        return process;
    }

    // Declared before m_monitor, which is initialized from it.
    const std::shared_ptr<const wz::host::ProcessTable> m_processes =
        std::make_shared<const wz::host::ProcessTable>(wz::host::ProcessTable{
            Record(ShellId, u"C:\\Windows\\shell.exe"),
            Record(BrowserId, u"C:\\Browser\\browser.exe"),
        });
    const oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor = wz::host::CreateProcessMonitor(m_processes);
    // The shell's image is left out, so that process is known to the monitor but not to the
    // registry.
    const oxa::objptr_t<app_ctrl::ISupportedProcessRegistry> m_registry = wz::host::CreateSupportedProcessRegistry(
        std::make_shared<const wz::host::SupportedProcessTable>(wz::host::SupportedProcessTable{
            {u"C:\\Browser\\browser.exe", Browser},
        }));
};

TEST_F(SupportedProcesses, GiveTheBrowserOfAProcessWhoseImageIsListed)
{
    BrowserInfo browser;
    ASSERT_EQ(m_registry->GetBrowserInfo(Process(BrowserId).Get(), &browser), oxa::result::Ok);
    EXPECT_EQ(browser, Browser);
}

TEST_F(SupportedProcesses, DoNotIncludeOtherProcessesAndLeaveTheRecordAlone)
{
    // The fields start at 9, which the table does not contain, so a write on the miss would show
    // in the comparison.
    BrowserInfo browser{9, 9, 9, 9, 9};
    EXPECT_EQ(m_registry->GetBrowserInfo(Process(ShellId).Get(), &browser), oxa::result::NotFound);
    EXPECT_EQ(browser, (BrowserInfo{9, 9, 9, 9, 9}));
    EXPECT_EQ(m_registry->GetBrowserInfo(nullptr, &browser), oxa::result::InvalidArgument);
    EXPECT_EQ(m_registry->GetBrowserInfo(Process(BrowserId).Get(), nullptr), oxa::result::InvalidArgument);
}

} // namespace
