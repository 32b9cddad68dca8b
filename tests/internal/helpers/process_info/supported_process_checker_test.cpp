#include "app_ctrl/process_monitor.h"
#include "app_ctrl/supported_process_registry.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/process_monitor.h"
#include "host/supported_process_registry.h"
#include "internal/helpers/process_info/supported_process_checker.h"
#include "internal/oxa/exception.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

using app_ctrl::BrowserInfo;
using wz::helpers::SupportedProcessChecker;

constexpr std::uint32_t BrowserPid = 4100;
constexpr std::uint32_t ShellPid = 500;
constexpr std::uint32_t UnknownPid = 4242;
constexpr BrowserInfo Browser{5, 36, 1, 2, 3};

wz::host::ProcessRecord Record(std::uint32_t processId, std::u16string image)
{
    wz::host::ProcessRecord process;
    process.processId = processId;
    process.uniqueId = processId;
    process.imageFileName = std::move(image);
    return process;
}

// A registry that fails every question with one code.
class FailingRegistry final : public wz::host::HostObject<app_ctrl::ISupportedProcessRegistry>
{
public:
    oxa::result_t GetBrowserInfo(app_ctrl::IProcess* /*process*/, BrowserInfo* /*browser*/) noexcept override
    {
        return oxa::result::InvalidArgument;
    }
};

class SupportedProcessCheck : public ::testing::Test
{
protected:
    SupportedProcessCheck()
    {
        m_host.locator.Publish(m_monitor.Get());
        m_host.locator.Publish(m_registry.Get());
    }

    const std::shared_ptr<const wz::host::ProcessTable> m_processes =
        std::make_shared<const wz::host::ProcessTable>(wz::host::ProcessTable{
            Record(ShellPid, u"C:\\Windows\\shell.exe"), Record(BrowserPid, u"C:\\Browser\\browser.exe")});
    const oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor = wz::host::CreateProcessMonitor(m_processes);
    const oxa::objptr_t<app_ctrl::ISupportedProcessRegistry> m_registry =
        wz::host::CreateSupportedProcessRegistry(std::make_shared<const wz::host::SupportedProcessTable>(
            wz::host::SupportedProcessTable{{u"C:\\Browser\\browser.exe", Browser}}));
    FailingRegistry m_failing;
    wz::host::CoreServices m_host;
};

TEST_F(SupportedProcessCheck, GivesTheBrowserOfASupportedProcess)
{
    const SupportedProcessChecker checker(&m_host.locator);
    EXPECT_EQ(checker.FindBrowser(BrowserPid), Browser);
    EXPECT_TRUE(checker.IsSupported(BrowserPid));
}

TEST_F(SupportedProcessCheck, AnswersNothingForAProcessTheRegistryDoesNotSupport)
{
    const SupportedProcessChecker checker(&m_host.locator);
    EXPECT_EQ(checker.FindBrowser(ShellPid), std::nullopt);
    EXPECT_FALSE(checker.IsSupported(ShellPid));
}

TEST_F(SupportedProcessCheck, FailsForAProcessTheMonitorDoesNotKnow)
{
    const SupportedProcessChecker checker(&m_host.locator);
    try {
        static_cast<void>(checker.FindBrowser(UnknownPid));
        FAIL() << "no exception";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
        EXPECT_EQ(failure.Description(), u"GetProcessByPID failed for pid: 4242");
    }
}

TEST_F(SupportedProcessCheck, FailsWithAnyOtherAnswerOfTheRegistry)
{
    wz::host::CoreServices host;
    host.locator.Publish(m_monitor.Get());
    host.locator.Publish<app_ctrl::ISupportedProcessRegistry>(&m_failing);
    const SupportedProcessChecker checker(&host.locator);
    try {
        static_cast<void>(checker.FindBrowser(BrowserPid));
        FAIL() << "no exception";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::InvalidArgument);
        EXPECT_STREQ(failure.File(), "internal/helpers/process_info/supported_process_checker.cpp");
    }
}

class SupportedProcessCheckWithout : public SupportedProcessCheck, public ::testing::WithParamInterface<oxa::iid_t>
{};

TEST_P(SupportedProcessCheckWithout, CannotBeMade)
{
    m_host.locator.Fail(GetParam(), oxa::result::NotFound);
    try {
        const SupportedProcessChecker checker(&m_host.locator);
        FAIL() << "no exception";
    } catch (const oxa::GetInterfaceException& failure) {
        EXPECT_EQ(failure.Iid(), GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Services, SupportedProcessCheckWithout,
                         ::testing::Values(app_ctrl::IProcessMonitor::Iid, app_ctrl::ISupportedProcessRegistry::Iid),
                         [](const auto& example) {
                             return example.param == app_ctrl::IProcessMonitor::Iid ? std::string("ProcessMonitor")
                                                                                    : std::string("Registry");
                         });

} // namespace
