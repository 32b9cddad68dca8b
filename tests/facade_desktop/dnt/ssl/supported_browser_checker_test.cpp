// Which browsers the tracking-protection engine handles: the table of browser types and versions,
// the command-line test of type 1 on newer systems, and the checker over the host's process
// monitor and registry.
#include "app_ctrl/process_monitor.h"
#include "app_ctrl/supported_process_registry.h"
#include "facade_desktop/dnt/ssl/supported_browser_checker.h"
#include "host/core_services.h"
#include "host/process_monitor.h"
#include "host/service_locator.h"
#include "host/supported_process_registry.h"
#include "internal/oxa/exception.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/fake_object.h"
#include "tests/support/unanswering_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

using app_ctrl::BrowserInfo;
using wz::dnt::IsEngineSupportedBrowser;

// Versions hold the major number in the upper 16 bits and the minor in the lower, so 6.1 is
// 0x60001 and 10.0 is 0xA0000. Plain integer comparison therefore orders them correctly.
constexpr std::uint32_t Windows61 = 0x60001;
constexpr std::uint32_t Windows62 = 0x60002;
constexpr std::uint32_t Windows100 = 0xA0000;
// Differs from NotFound, so a test that finds this code in an exception knows it came from the
// fake that returned it.
constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);

// Processes by what their command lines and their parents' say.
constexpr std::uint32_t Plain = 10;
// The ids double as parent links and as the source of the image paths, so changing one changes
// both.
constexpr std::uint32_t Server = 11;
constexpr std::uint32_t ChildOfServer = 12;
constexpr std::uint32_t OtherCase = 13;
constexpr std::uint32_t ChildOfOtherCase = 14;
constexpr std::uint32_t GrandchildOfServer = 15;
constexpr std::uint32_t ChildOfUnknown = 16;
constexpr std::uint32_t Unregistered = 17;
// Has no entry in the process table: looking it up fails with NotFound, and ChildOfUnknown names a
// parent that cannot be found.
constexpr std::uint32_t Unknown = 99;

// A parentId of 0 stands for a process with no parent of interest to these tests.
wz::host::ProcessRecord Process(std::uint32_t processId, std::u16string commandLine, std::uint32_t parentId = 0)
{
    wz::host::ProcessRecord process;
    process.processId = processId;
    process.uniqueId = processId + 1000ULL;
    // Derives a distinct path from the id, for example 10 gives browserK and 11 gives browserL.
    // The registry of the Checker fixture finds processes by this path, so two ids must not share
    // a letter.
    process.imageFileName = u"C:\\Browsers\\browser" + std::u16string(1, static_cast<char16_t>(u'A' + processId));
    process.parentProcessId = parentId;
    process.commandLine = std::move(commandLine);
    return process;
}

// The parent links form the chain GrandchildOfServer, ChildOfServer, Server, which separates a
// look at the direct parent from a walk up the whole ancestry. OtherCase has the server argument
// in lower case to pin a case-sensitive match.
std::shared_ptr<const wz::host::ProcessTable> Processes()
{
    return std::make_shared<const wz::host::ProcessTable>(wz::host::ProcessTable{
        Process(Plain, u"browser.exe http://www.example.org/"),
        Process(Server, u"browser.exe -ServerName:DefaultBrowserServer -Embedding"),
        Process(ChildOfServer, u"browser.exe SCODEF:2", Server),
        Process(OtherCase, u"browser.exe -servername:defaultbrowserserver"),
        Process(ChildOfOtherCase, u"browser.exe", OtherCase),
        Process(GrandchildOfServer, u"browser.exe", ChildOfServer),
        Process(ChildOfUnknown, u"browser.exe", Unknown),
        Process(Unregistered, u"other.exe"),
    });
}

// A process whose command line cannot be read, with the parent it is given.
class UnreadableProcess final : public wz::test::UnansweringProcess<>
{
public:
    // Hands out a reference of its own through Detach, so the caller has to release it while the
    // member keeps the parent alive.
    oxa::result_t GetParent(app_ctrl::IProcess** out) noexcept override
    {
        ++asked;
        if (!parent) {
            *out = nullptr;
            // Without a parent the output is cleared as well, so the caller never sees a stale
            // pointer next to the error.
            return oxa::result::NotFound;
        }
        *out = oxa::objptr_t<app_ctrl::IProcess>(parent).Detach();
        return oxa::result::Ok;
    }
    // Leaves the output untouched and fails, so the command line stays unknown to the caller.
    oxa::result_t GetStrings(app_ctrl::ProcessStrings* /*strings*/) noexcept override
    {
        ++asked;
        return HostFailure;
    }

    // Left null for an orphan; a test sets it to give the process a readable parent.
    oxa::objptr_t<app_ctrl::IProcess> parent;
    // Counts calls of both methods together, so 2 means one attempt at the strings and one at the
    // parent.
    int asked = 0;
};

struct BrowserCase
{
    std::uint32_t type;
    std::uint16_t major;
    std::uint32_t windows;
    std::uint32_t processId;
    bool supported;
};

// GoogleTest prints a failing parameter with this. Hex mode sticks to a stream, hence the return
// to decimal before the process id.
std::ostream& operator<<(std::ostream& out, const BrowserCase& browser)
{
    return out << "type " << browser.type << " version " << browser.major << " on " << std::hex << browser.windows
               << std::dec << " as process " << browser.processId;
}

class BrowserTable : public ::testing::TestWithParam<BrowserCase>
{
protected:
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor = wz::host::CreateProcessMonitor(Processes());
};

TEST_P(BrowserTable, DecidesByTypeVersionAndCommandLines)
{
    const BrowserCase& browser = GetParam();
    oxa::objptr_t<app_ctrl::IProcess> process;
    ASSERT_EQ(m_monitor->GetProcessByPID(browser.processId, process.Receive()), oxa::result::Ok);

    EXPECT_EQ(
        IsEngineSupportedBrowser(BrowserInfo{.type = browser.type, .major = browser.major}, *process, browser.windows),
        browser.supported);
}

// The minimum versions as pairs around each limit: type 2 from 31, type 5 from 36, type 1 from 8,
// type 8 from any version. The remaining types are refused even at version 100. The Server rows
// show that the command line has no say for types 2, 5 and 8, even on the newest system.
INSTANTIATE_TEST_SUITE_P(
    Types, BrowserTable,
    ::testing::Values(BrowserCase{8, 0, Windows100, Server, true}, BrowserCase{8, 500, Windows100, Plain, true},
                      BrowserCase{2, 30, Windows100, Plain, false}, BrowserCase{2, 31, Windows100, Server, true},
                      BrowserCase{5, 35, Windows100, Plain, false}, BrowserCase{5, 36, Windows100, Server, true},
                      BrowserCase{1, 7, Windows61, Plain, false}, BrowserCase{1, 8, Windows61, Plain, true},
                      BrowserCase{0, 100, Windows100, Plain, false}, BrowserCase{3, 100, Windows100, Plain, false},
                      BrowserCase{4, 100, Windows100, Plain, false}, BrowserCase{6, 100, Windows100, Plain, false},
                      BrowserCase{7, 100, Windows100, Plain, false}, BrowserCase{9, 100, Windows100, Plain, false}));

// From 6.2 on, type 1 is refused when its own command line or its direct parent's has the server
// argument in exact case. The grandchild passes because its parent, ChildOfServer, lacks the
// argument itself. An unknown parent counts as harmless. The last row has a passing command line
// but version 7, so the version test still applies.
INSTANTIATE_TEST_SUITE_P(CommandLines, BrowserTable,
                         ::testing::Values(BrowserCase{1, 11, Windows61, Server, true},
                                           BrowserCase{1, 11, Windows61, ChildOfServer, true},
                                           BrowserCase{1, 11, Windows62, Plain, true},
                                           BrowserCase{1, 11, Windows62, Server, false},
                                           BrowserCase{1, 11, Windows62, ChildOfServer, false},
                                           BrowserCase{1, 11, Windows100, ChildOfServer, false},
                                           BrowserCase{1, 11, Windows62, OtherCase, true},
                                           BrowserCase{1, 11, Windows62, ChildOfOtherCase, true},
                                           BrowserCase{1, 11, Windows62, GrandchildOfServer, true},
                                           BrowserCase{1, 11, Windows62, ChildOfUnknown, true},
                                           BrowserCase{1, 7, Windows62, ChildOfOtherCase, false}));

// The process would fail any question put to it; a count of zero proves that the version alone
// decided.
TEST(CommandLineTest, IsNotAskedForBeforeWindows62)
{
    UnreadableProcess process;

    EXPECT_TRUE(IsEngineSupportedBrowser(BrowserInfo{.type = 1, .major = 11}, process, Windows61));

    EXPECT_EQ(process.asked, 0);
}

// Failing to read the process's own command line is no reason to refuse it, but it does not end
// the test either: the child is refused because of what its parent, Server, says.
TEST(CommandLineTest, PassesAnUnreadableCommandLineAndStillAsksTheParent)
{
    const auto monitor = wz::host::CreateProcessMonitor(Processes());
    UnreadableProcess orphan;
    UnreadableProcess child;
    ASSERT_EQ(monitor->GetProcessByPID(Server, child.parent.Receive()), oxa::result::Ok);

    EXPECT_TRUE(IsEngineSupportedBrowser(BrowserInfo{.type = 1, .major = 11}, orphan, Windows62));
    EXPECT_FALSE(IsEngineSupportedBrowser(BrowserInfo{.type = 1, .major = 11}, child, Windows62));

    EXPECT_EQ(orphan.asked, 2);
    child.parent.Reset();
    // The process is a local object, so a reference kept by the check would point at a dead object
    // once the test ends.
    EXPECT_EQ(child.References(), 0U);
}

// Fails with a code other than the one for an unregistered process, which the checker turns into a
// plain false instead of an exception.
class FailingRegistry final : public wz::test::FakeObject<app_ctrl::ISupportedProcessRegistry>
{
public:
    oxa::result_t GetBrowserInfo(app_ctrl::IProcess* /*process*/, BrowserInfo* /*browser*/) noexcept override
    {
        return HostFailure;
    }
};

class Checker : public ::testing::Test
{
protected:
    Checker()
    {
        m_core.locator.Publish<app_ctrl::IProcessMonitor>(m_monitor.Get());
        m_core.locator.Publish<app_ctrl::ISupportedProcessRegistry>(m_registry.Get());
    }

    // Minor, revision and build are filled with nonzero values; the expected verdicts follow from
    // type and major alone.
    static BrowserInfo Browser(std::uint32_t type, std::uint16_t major)
    {
        return BrowserInfo{.type = type, .major = major, .minor = 1, .revision = 2, .build = 3};
    }

    oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor = wz::host::CreateProcessMonitor(Processes());
    // Process is called here just for the image path it derives from the id. Plain is version 31
    // and Server version 30 of type 2, one on each side of the limit; Unregistered is left out on
    // purpose of its test.
    oxa::objptr_t<app_ctrl::ISupportedProcessRegistry> m_registry =
        wz::host::CreateSupportedProcessRegistry(std::make_shared<const wz::host::SupportedProcessTable>(
            wz::host::SupportedProcessTable{{Process(Plain, u"").imageFileName, Browser(2, 31)},
                                            {Process(Server, u"").imageFileName, Browser(2, 30)},
                                            {Process(OtherCase, u"").imageFileName, Browser(8, 1)}}));
    FailingRegistry m_failingRegistry;
    // Declared last, so it is destroyed first, before the services that the constructor published
    // in its locator.
    wz::host::CoreServices m_core;
};

TEST_F(Checker, AsksTheRegistryForTheBrowserOfTheProcess)
{
    const wz::dnt::SupportedBrowserChecker checker(&m_core.locator);

    EXPECT_TRUE(checker.IsSupportedBrowser(Plain));
    EXPECT_FALSE(checker.IsSupportedBrowser(Server));
    EXPECT_TRUE(checker.IsSupportedBrowser(OtherCase));
    // A process that the monitor knows but the registry does not is an ordinary "no", not an
    // error.
    EXPECT_FALSE(checker.IsSupportedBrowser(Unregistered));
}

TEST_F(Checker, ThrowsForAProcessTheMonitorDoesNotKnow)
{
    const wz::dnt::SupportedBrowserChecker checker(&m_core.locator);
    try {
        static_cast<void>(checker.IsSupportedBrowser(Unknown));
        ADD_FAILURE() << "answered for an unknown process";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
        // The id appears in decimal in the message, so the text can be matched to a process.
        EXPECT_THAT(std::string(failure.GetFullText().view()),
                    ::testing::HasSubstr("GetProcessByPID failed for pid: 99"));
    }
}

TEST_F(Checker, ThrowsTheRegistrysOtherFailures)
{
    // The inner locator falls back to the outer one: the monitor still comes from the core, while
    // the registry published here takes precedence over the core's.
    wz::host::ServiceLocator locator(&m_core.locator);
    locator.Publish<app_ctrl::ISupportedProcessRegistry>(&m_failingRegistry);
    const wz::dnt::SupportedBrowserChecker checker(&locator);
    try {
        static_cast<void>(checker.IsSupportedBrowser(Plain));
        ADD_FAILURE() << "answered despite the registry";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), HostFailure);
    }
}

TEST_F(Checker, CannotBeMadeWithoutEitherService)
{
    for (const oxa::iid_t missing : {app_ctrl::IProcessMonitor::Iid, app_ctrl::ISupportedProcessRegistry::Iid}) {
        wz::host::ServiceLocator locator(&m_core.locator);
        // The failure set here wins over the working service in the outer locator. Both services
        // are fetched on construction, and the exception names the interface that was refused.
        locator.Fail(missing, HostFailure);
        try {
            const wz::dnt::SupportedBrowserChecker checker(&locator);
            ADD_FAILURE() << "made without " << std::hex << missing;
        } catch (const oxa::GetInterfaceException& failure) {
            EXPECT_EQ(failure.Iid(), missing);
            EXPECT_EQ(failure.Code(), HostFailure);
        }
    }
}

} // namespace
