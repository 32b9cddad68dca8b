// DntControl as the host's user interface uses it: switching the task through its control and
// telling the task-state sink, switching blocking, and excluding and re-including sites in the
// settings that the task manager keeps.
#include "control_test_host.h"
#include "facade_desktop/dnt/control/dnt_control.h"
#include "host/task_manager.h"
#include "host/tracer.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "plugins/dnt/dnt.h"
#include "tests/support/latch.h"
#include "tests/support/switched_task.h"
#include "wz/dnt/dnt_site_exclusion.h"
#include "wz/dnt/task_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using plugins::dnt::IDntControl;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::dnt::DntSiteExclusion;
using wz::dnt::DntTaskSettings;
using wz::host::TaskControlCall;
using wz::host::TaskControlStep;
using wz::host::TraceRecord;
using wz::tests::ControlHost;
using wz::tests::TaskName;
using wz::tests::TaskState;

// The flag defaults to false, which is also what the tables expect of an entry the control adds.
// An entry marked true therefore shows that an existing one was kept with its flag, not replaced.
DntSiteExclusion Excluded(const char16_t* mask, bool flag = false)
{
    return {.mask = mask, .flag = flag};
}

// Takes the list by value so that its entries can be moved into the settings. The result serves
// both as the starting settings and as the expected ones, compared whole, so a change to any
// compared field outside the edit fails the test.
DntTaskSettings WithExclusions(std::vector<DntSiteExclusion> exclusions, std::uint32_t mode = wz::dnt::BlockMode)
{
    DntTaskSettings settings;
    settings.processingMode = mode;
    for (DntSiteExclusion& exclusion : exclusions) {
        settings.siteExclusions.push_back(std::move(exclusion));
    }
    return settings;
}

// Each test gets a host whose task keeps one exclusion, and a control made by its class factory.
// The tests call the control and then read the effects from the host: the task manager's calls,
// the sink's notifications, the kept settings and the trace.
class DntControl : public ::testing::Test
{
protected:
    explicit DntControl(const DntTaskSettings& settings = WithExclusions({Excluded(u"www.example.com", true)}))
        : m_host(settings)
    {
        // An EXPECT, because gtest's ASSERT macros return from the function and can't be used in a
        // constructor. A failure here does not stop the test body from running.
        EXPECT_EQ(m_host.Create<wz::dnt::DntControl>(m_control), oxa::result::Ok);
    }
    ~DntControl() override
    {
        // The control has to go before the count is compared, or it would itself be counted. The
        // host is still alive at this point, and its start count was taken before the control was
        // made.
        m_control.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_host.objectsAtStart);
    }

    std::vector<TaskControlCall> Calls() const
    {
        return m_host.tasks.Calls(TaskName);
    }

    // Declared before the control, so it is destroyed after it.
    ControlHost m_host;
    oxa::objptr_t<IDntControl> m_control;
};

TEST_F(DntControl, StartsAndEnablesTheTaskAndThenTellsTheSink)
{
    EXPECT_EQ(m_control->EnableDntTask(true), oxa::result::Ok);

    // ElementsAre fixes the order as well as the set: Start has to come before Enable, and no
    // other call may be made.
    EXPECT_THAT(Calls(),
                ElementsAre(TaskControlCall{TaskControlStep::Start}, TaskControlCall{TaskControlStep::Enable, 1}));
    EXPECT_TRUE(m_host.tasks.Running(TaskName));
    EXPECT_THAT(m_host.taskStates.Received(), ElementsAre(TaskState::Started));
    EXPECT_THAT(m_host.core.tracer.Records(), Contains(TraceRecord{700, "EnableDntTask. enable: 1"}));
}

TEST_F(DntControl, DisablesAndStopsTheTaskAndThenTellsTheSink)
{
    // The calls and notifications of this first switch stay recorded, so the lists below begin
    // with them. Disabling mirrors enabling: Disable comes before Stop.
    ASSERT_EQ(m_control->EnableDntTask(true), oxa::result::Ok);

    EXPECT_EQ(m_control->EnableDntTask(false), oxa::result::Ok);

    EXPECT_THAT(Calls(),
                ElementsAre(TaskControlCall{TaskControlStep::Start}, TaskControlCall{TaskControlStep::Enable, 1},
                            TaskControlCall{TaskControlStep::Disable, 1}, TaskControlCall{TaskControlStep::Stop}));
    EXPECT_FALSE(m_host.tasks.Running(TaskName));
    EXPECT_THAT(m_host.taskStates.Received(), ElementsAre(TaskState::Started, TaskState::Stopped));
    EXPECT_THAT(m_host.core.tracer.Records(), Contains(TraceRecord{700, "EnableDntTask. enable: 0"}));
}

using wz::test::SwitchFailure;

// WithParamInterface adds the parameter to a fixture that already derives from Test, so the
// failure cases reuse the host and the control of DntControl.
class DntControlSwitchFailure : public DntControl, public ::testing::WithParamInterface<SwitchFailure>
{};

TEST_P(DntControlSwitchFailure, AnswersTheStepsCodeAndTellsTheSinkNothing)
{
    // Makes one step of the switch answer AccessDenied; the case says which step, in which
    // direction, and which calls are still expected.
    m_host.tasks.Fail(TaskName, GetParam().failing, oxa::result::AccessDenied);

    EXPECT_EQ(m_control->EnableDntTask(GetParam().enable), oxa::result::AccessDenied);

    EXPECT_EQ(Calls(), GetParam().calls);
    // The sink may be told only after every step has succeeded, so a switch that stops part-way is
    // not announced.
    EXPECT_THAT(m_host.taskStates.Received(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Steps, DntControlSwitchFailure, ::testing::ValuesIn(wz::test::SwitchFailures()),
                         wz::test::SwitchFailureName{});

// By the time the sink is told, the task has already been switched, so a failing sink is traced
// and the switch still answers Ok.
TEST_F(DntControl, AnswersZeroWhenTheSinkFails)
{
    m_host.taskStates.Fail(oxa::result::AccessDenied);

    EXPECT_EQ(m_control->EnableDntTask(true), oxa::result::Ok);
    EXPECT_EQ(m_control->EnableDntTask(false), oxa::result::Ok);

    // The recording sink keeps a notification before it answers, so both appear although both were
    // answered with a failure.
    EXPECT_THAT(m_host.taskStates.Received(), ElementsAre(TaskState::Started, TaskState::Stopped));
    const auto records = m_host.core.tracer.Records();
    EXPECT_THAT(records, Contains(TraceRecord{500, "Failed to send OnDntTaskStarted event"}));
    EXPECT_THAT(records, Contains(TraceRecord{500, "Failed to send OnDntTaskStopped event"}));
}

// One switch of blocking: mode is what the settings hold before the call, keptMode what they must
// hold after it, and writes how many times they may be written.
struct BlockingSwitch
{
    const char* name;
    std::uint32_t mode;
    bool enable;
    std::uint32_t keptMode;
    std::size_t writes;
};

class DntControlBlocking : public DntControl, public ::testing::WithParamInterface<BlockingSwitch>
{};

TEST_P(DntControlBlocking, WritesTheModeBackOnlyWhenItChanges)
{
    // The fixture has already made its own host with the default settings, so each case builds a
    // second one with the mode it needs. The local control and host are gone before the fixture's
    // destructor compares the object count.
    ControlHost host(WithExclusions({Excluded(u"www.example.com")}, GetParam().mode));
    oxa::objptr_t<IDntControl> control;
    ASSERT_EQ(host.Create<wz::dnt::DntControl>(control), oxa::result::Ok);

    EXPECT_EQ(control->EnableDntBlocking(GetParam().enable), oxa::result::Ok);

    EXPECT_EQ(host.Writes(), GetParam().writes);
    // Compares the settings whole: the exclusion must survive the change of mode.
    EXPECT_EQ(host.Kept(), WithExclusions({Excluded(u"www.example.com")}, GetParam().keptMode));
    EXPECT_THAT(host.core.tracer.Records(), Contains(TraceRecord{700, std::string("EnableDntBlocking. enable: ") +
                                                                          (GetParam().enable ? "1" : "0")}));
}

// Enabling leads to mode 1 and disabling to mode 2, whatever was there before. With mode 5, either
// direction writes once, to 1 or to 2; with mode 1, enabling finds the wanted value and writes
// nothing.
INSTANTIATE_TEST_SUITE_P(Modes, DntControlBlocking,
                         ::testing::Values(BlockingSwitch{"MonitorToBlock", 2, true, 1, 1},
                                           BlockingSwitch{"BlockStaysBlock", 1, true, 1, 0},
                                           BlockingSwitch{"BlockToMonitor", 1, false, 2, 1},
                                           BlockingSwitch{"MonitorStaysMonitor", 2, false, 2, 0},
                                           BlockingSwitch{"OtherToBlock", 5, true, 1, 1},
                                           BlockingSwitch{"OtherToMonitor", 5, false, 2, 1}),
                         [](const auto& example) { return std::string(example.param.name); });

// The fixture starts in BlockMode, so the first call writes MonitorMode. The second reads that
// mode back and has nothing to change, which leaves the count at 1.
TEST_F(DntControl, WritesNothingOnASecondSwitchToTheSameMode)
{
    EXPECT_EQ(m_control->EnableDntBlocking(false), oxa::result::Ok);
    EXPECT_EQ(m_control->EnableDntBlocking(false), oxa::result::Ok);

    EXPECT_EQ(m_host.Writes(), 1U);
    EXPECT_EQ(m_host.Kept().processingMode, wz::dnt::MonitorMode);
}

struct SiteEdit
{
    const char* name;
    std::vector<DntSiteExclusion> before;
    // The sense is opposite to the list's: true removes the site from the exclusions so that it is
    // blocked again, false adds it.
    bool needBlockSite;
    std::vector<DntSiteExclusion> after;
    std::size_t writes;
};

class DntControlSiteEdit : public DntControl, public ::testing::WithParamInterface<SiteEdit>
{};

TEST_P(DntControlSiteEdit, ChangesTheListByTheExactMask)
{
    ControlHost host(WithExclusions(GetParam().before));
    oxa::objptr_t<IDntControl> control;
    ASSERT_EQ(host.Create<wz::dnt::DntControl>(control), oxa::result::Ok);

    EXPECT_EQ(control->EnableDntBlockingOnSite(u"www.example.org", GetParam().needBlockSite), oxa::result::Ok);

    EXPECT_EQ(host.Writes(), GetParam().writes);
    // The order of the entries counts too: a new exclusion goes to the end, and a removal keeps
    // the order of the rest.
    EXPECT_EQ(host.Kept(), WithExclusions(GetParam().after));
    EXPECT_THAT(
        host.core.tracer.Records(),
        Contains(TraceRecord{700, std::string("EnableDntBlockingOnSite. domain: www.example.org, needBlockSite: ") +
                                      (GetParam().needBlockSite ? "1" : "0")}));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DntControlSiteEdit,
    ::testing::Values(
        SiteEdit{"ExcludesAnUnlistedSite",
                 {Excluded(u"example.org", true)},
                 false,
                 {Excluded(u"example.org", true), Excluded(u"www.example.org")},
                 1},
        SiteEdit{"LeavesAnExcludedSiteAsItIs",
                 {Excluded(u"www.example.org", true)},
                 false,
                 {Excluded(u"www.example.org", true)},
                 0},
        SiteEdit{"ExcludesAgainInAnotherCase",
                 {Excluded(u"WWW.example.org")},
                 false,
                 {Excluded(u"WWW.example.org"), Excluded(u"www.example.org")},
                 1},
        SiteEdit{"ReincludesByRemovingTheFirstMatch",
                 {Excluded(u"a.example.org"), Excluded(u"www.example.org", true), Excluded(u"b.example.org"),
                  Excluded(u"www.example.org")},
                 true,
                 {Excluded(u"a.example.org"), Excluded(u"b.example.org"), Excluded(u"www.example.org")},
                 1},
        SiteEdit{"ReincludesNothingForAnUnlistedSite", {Excluded(u"example.org")}, true, {Excluded(u"example.org")}, 0},
        SiteEdit{"ReincludesNothingForAnotherCase",
                 {Excluded(u"www.Example.org")},
                 true,
                 {Excluded(u"www.Example.org")},
                 0}),
    [](const auto& example) { return std::string(example.param.name); });

// Both edits read the settings, change them and write them back. The write is failed first and the
// read second, each with a different code, so that the answer shows which step it came from.
TEST_F(DntControl, AnswersAFailedReadOrWriteWithItsCodeAndKeepsTheSettings)
{
    const DntTaskSettings before = m_host.Kept();
    m_host.tasks.Fail(TaskName, TaskControlStep::SetSettings, oxa::result::AccessDenied);
    EXPECT_EQ(m_control->EnableDntBlocking(false), oxa::result::AccessDenied);
    EXPECT_EQ(m_control->EnableDntBlockingOnSite(u"www.example.org", false), oxa::result::AccessDenied);

    // Setting the step back to Ok clears the write failure, so the codes below can come only from
    // the read.
    m_host.tasks.Fail(TaskName, TaskControlStep::SetSettings, oxa::result::Ok);
    m_host.tasks.Fail(TaskName, TaskControlStep::GetSettings, oxa::result::InvalidArgument);
    EXPECT_EQ(m_control->EnableDntBlocking(false), oxa::result::InvalidArgument);
    EXPECT_EQ(m_control->EnableDntBlockingOnSite(u"www.example.org", false), oxa::result::InvalidArgument);

    EXPECT_EQ(m_host.Kept(), before);
}

// The task holds a DntSiteExclusion where the control expects DntTaskSettings. The control has to
// notice the type before it uses the object, and the mismatch comes back as UnknownException.
TEST(DntControlSettings, RefusesSettingsOfAnotherTypeAndWritesNothing)
{
    const DntSiteExclusion other = Excluded(u"www.example.org");
    ControlHost host(oxa::ser::ViewOf(other, nullptr), {});
    oxa::objptr_t<IDntControl> control;
    ASSERT_EQ(host.Create<wz::dnt::DntControl>(control), oxa::result::Ok);

    EXPECT_EQ(control->EnableDntBlocking(true), oxa::result::UnknownException);
    EXPECT_EQ(control->EnableDntBlockingOnSite(u"www.example.org", true), oxa::result::UnknownException);

    // The test looks only at the number of writes. Kept can't be used here, because it casts the
    // object to DntTaskSettings without looking at its type.
    EXPECT_EQ(host.Writes(), 0U);
}

// The tasks are cleared after the control was made, so its creation succeeded and each call has to
// look the task up anew. NotFound from that lookup is passed on by all three methods.
TEST_F(DntControl, ForAnUnknownTaskAnswersTheLookupsCode)
{
    m_host.tasks.Clear();

    EXPECT_EQ(m_control->EnableDntTask(true), oxa::result::NotFound);
    EXPECT_EQ(m_control->EnableDntBlocking(true), oxa::result::NotFound);
    EXPECT_EQ(m_control->EnableDntBlockingOnSite(u"www.example.org", false), oxa::result::NotFound);
    EXPECT_THAT(m_host.taskStates.Received(), IsEmpty());
}

// A site edit is a read, a change and a write of the whole settings. If two edits overlapped, both
// could read a list of 5 and both write one of 6, and one site would be lost. The control has to
// keep the three steps of one edit together.
TEST_F(DntControl, LosesNeitherOfTwoSiteEditsAtOnce)
{
    constexpr std::size_t Editors = 2;
    constexpr std::size_t EditsEach = 20;
    // Holds each thread until both have arrived, so that their edits really overlap.
    wz::test::Latch start(Editors);
    std::vector<std::thread> editors;
    editors.reserve(Editors);
    for (std::size_t editor = 0; editor < Editors; ++editor) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs. The rest is captured by reference and outlives the threads, which are joined
        // below.
        editors.emplace_back([&, editor] {
            start.arrive_and_wait();
            for (std::size_t edit = 0; edit < EditsEach; ++edit) {
                // Each name is used once, such as site1-7.example.org. A repeated one would be
                // found in the list and add nothing, which would spoil the count.
                const std::string site = "site" + std::to_string(editor) + "-" + std::to_string(edit) + ".example.org";
                EXPECT_EQ(m_control->EnableDntBlockingOnSite(wz::helpers::text::ToUtf16(oxa::string8_t(site)), false),
                          oxa::result::Ok);
            }
        });
    }
    // Both threads must be finished before the list is counted, and destroying a std::thread that
    // is still joinable ends the program.
    for (std::thread& editor : editors) {
        editor.join();
    }

    // The exclusion the settings started with and every one added.
    EXPECT_EQ(m_host.Kept().siteExclusions.size(), Editors * EditsEach + 1);
}

// The sink is looked up when the control is made, not at the first switch, so its absence fails
// the creation and no control is handed out.
TEST(DntControlCreation, FailsWithoutTheTaskStateSink)
{
    ControlHost host(wz::dnt::DntTaskSettings{}, {.taskStateSink = false});
    oxa::objptr_t<IDntControl> control;

    EXPECT_EQ(host.Create<wz::dnt::DntControl>(control), oxa::result::NotFound);
    EXPECT_FALSE(control);
}

} // namespace
