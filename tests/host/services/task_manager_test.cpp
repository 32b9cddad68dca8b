// The host's task manager, driven through the interfaces that the module uses: the task controls
// that it hands out by name, and the settings that it keeps and passes on to a running task.
#include "app_core/task_manager/task.h"
#include "app_core/task_manager/task_manager.h"
#include "host/host_object.h"
#include "host/task_manager.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "tests/internal/oxa/serialization/sample_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::TaskControlCall;
using wz::host::TaskControlStep;
using wz::testing::records::Inner;
using wz::testing::records::Sample;
using IHostTaskControl = app_core::task_manager::IHostTaskControl;

// One task with settings number 1 is registered with a TaskManager, and the tests work on it
// through the control they get by name. AttachTheTask adds the running side: a FakeTask that
// counts starts and stops, and a callback that notes the settings reaching it. Settings written
// while the task is stopped are kept and passed on at the next start; while it runs they go to the
// callback at once and are kept only if it accepts them. The last suite makes one step at a time
// fail and checks that nothing else changed.
constexpr const char* TaskName = "SampleTask";

class FakeTask final : public wz::host::HostObject<app_core::task_manager::task::ITask>
{
public:
    oxa::result_t Start() noexcept override
    {
        // Counted before the answer, so a start that is refused counts as well; a count of 0 means
        // that the manager did not call the task.
        ++starts;
        return startResult;
    }
    oxa::result_t Stop() noexcept override
    {
        ++stops;
        return oxa::result::Ok;
    }
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved6() noexcept override
    {
        return oxa::result::NotImplemented;
    }

    int starts = 0;
    int stops = 0;
    oxa::result_t startResult = oxa::result::Ok;
};

Sample WithNumber(std::uint32_t number)
{
    Sample settings;
    settings.number = number;
    return settings;
}

oxa::SerObjHolder Holding(const Sample& settings)
{
    oxa::SerObjHolder holder;
    // Callers pass temporaries, as in Holding(WithNumber(2)), so the holder must have its own copy
    // by the time this returns.
    holder.CopyFrom(&settings, oxa::ser::DescriptorOf<Sample>(), nullptr);
    return holder;
}

std::uint32_t NumberIn(const oxa::SerObjHolder& holder)
{
    // The holder must contain a Sample; neither an empty holder nor another type is checked for
    // here.
    return static_cast<const Sample*>(holder.Object())->number;
}

class HostTasks : public ::testing::Test
{
protected:
    HostTasks()
    {
        // The view refers to a temporary record that ends with this statement, so the manager has
        // to take its copy during the call.
        m_tasks.AddTask(TaskName, oxa::ser::ViewOf(WithNumber(1), nullptr));
    }

    ~HostTasks() override
    {
        // The manager is still alive in this body and would still hold the attached task, so it
        // has to be cleared before the references are counted. Controls are locals of the tests
        // and are gone by then.
        m_tasks.Clear();
        EXPECT_EQ(m_task.References(), 0) << "the task manager let the task go";
    }

    oxa::objptr_t<IHostTaskControl> Control(const char* name = TaskName)
    {
        oxa::objptr_t<IHostTaskControl> control;
        // A failed lookup is reported and the pointer is returned anyway, so callers that use
        // another name must expect it to exist.
        EXPECT_EQ(m_tasks.GetTaskControl(oxa::string8_t(name), control.Receive()), oxa::result::Ok);
        return control;
    }

    // The task runs, and each settings record that reaches it is noted by its number.
    void AttachTheTask()
    {
        // The callback captures the fixture, so the manager must not call it after the fixture's
        // members are gone; clearing the manager in the destructor ensures that.
        m_tasks.AttachTask(TaskName, oxa::objptr_t<app_core::task_manager::task::ITask>(&m_task),
                           [this](const oxa::SerObjView& settings) {
                               // Noted before the answer is given, so a refused record appears
                               // here too.
                               m_applied.push_back(static_cast<const Sample*>(settings.object)->number);
                               // Read at the time of the call, so a test can make the task refuse
                               // settings after it was attached or started.
                               return m_applyResult;
                           });
    }

    FakeTask m_task;
    std::vector<std::uint32_t> m_applied;
    oxa::result_t m_applyResult = oxa::result::Ok;
    // Declared last and so destroyed first, while the task and the list that the callback writes
    // to still exist.
    wz::host::TaskManager m_tasks;
};

TEST_F(HostTasks, KnowTasksByNameOnly)
{
    oxa::objptr_t<IHostTaskControl> control;
    EXPECT_EQ(m_tasks.GetTaskControl(oxa::string8_t("OtherTask"), control.Receive()), oxa::result::NotFound);
    // The pointer stays empty after a failed lookup.
    EXPECT_FALSE(control);
    EXPECT_EQ(m_tasks.GetTaskControl(oxa::string8_t(TaskName), nullptr), oxa::result::InvalidArgument);
    EXPECT_TRUE(Control());
}

TEST_F(HostTasks, KeepTheSettingsOfATaskThatDoesNotRun)
{
    const auto control = Control();
    oxa::SerObjHolder read;
    ASSERT_EQ(control->GetSettings(&read), oxa::result::Ok);
    EXPECT_EQ(read.Descriptor(), oxa::ser::DescriptorOf<Sample>());
    EXPECT_EQ(NumberIn(read), 1U);

    const oxa::SerObjHolder changed = Holding(WithNumber(2));
    ASSERT_EQ(control->SetSettings(&changed), oxa::result::Ok);
    // Without an attached task the write still succeeds, and both the manager and the control then
    // give the new number.
    EXPECT_EQ(NumberIn(m_tasks.Settings(TaskName)), 2U);
    ASSERT_EQ(control->GetSettings(&read), oxa::result::Ok);
    EXPECT_EQ(NumberIn(read), 2U);
}

TEST_F(HostTasks, PassSettingsOnToTheRunningTaskAndBeforeItsNextStart)
{
    AttachTheTask();
    const auto control = Control();
    const oxa::SerObjHolder before = Holding(WithNumber(2));
    // Nothing runs yet, so 2 is only kept; the Start below hands it to the callback.
    ASSERT_EQ(control->SetSettings(&before), oxa::result::Ok);
    ASSERT_EQ(control->Start(), oxa::result::Ok);
    EXPECT_TRUE(m_tasks.Running(TaskName));
    const oxa::SerObjHolder running = Holding(WithNumber(3));
    // Goes to the callback at once, because the task runs.
    ASSERT_EQ(control->SetSettings(&running), oxa::result::Ok);
    ASSERT_EQ(control->Stop(), oxa::result::Ok);
    const oxa::SerObjHolder after = Holding(WithNumber(4));
    ASSERT_EQ(control->SetSettings(&after), oxa::result::Ok);

    // The initial 1 is missing as well, since 2 had replaced it before the start.
    EXPECT_THAT(m_applied, ElementsAre(2U, 3U)) << "4 waits for the next start";
    EXPECT_EQ(m_task.starts, 1);
    EXPECT_EQ(m_task.stops, 1);
    EXPECT_FALSE(m_tasks.Running(TaskName));
    EXPECT_EQ(NumberIn(m_tasks.Settings(TaskName)), 4U);
}

TEST_F(HostTasks, KeepTheOldSettingsWhenTheRunningTaskRefusesNewOnes)
{
    AttachTheTask();
    const auto control = Control();
    ASSERT_EQ(control->Start(), oxa::result::Ok);
    // Set after the start so that only the write below meets the refusal.
    m_applyResult = oxa::result::InvalidArgument;
    const oxa::SerObjHolder refused = Holding(WithNumber(5));

    EXPECT_EQ(control->SetSettings(&refused), oxa::result::InvalidArgument);
    // The task is asked before the record is stored; otherwise the 5 it refused would be found
    // here.
    EXPECT_EQ(NumberIn(m_tasks.Settings(TaskName)), 1U);
}

TEST_F(HostTasks, DoNotStartATaskThatRefusesTheSettingsWrittenWhileItWasStopped)
{
    AttachTheTask();
    const auto control = Control();
    const oxa::SerObjHolder refused = Holding(WithNumber(5));
    // Accepted although the task will refuse it: a stopped task is not asked, so the refusal comes
    // out at the start.
    ASSERT_EQ(control->SetSettings(&refused), oxa::result::Ok);
    m_applyResult = oxa::result::InvalidArgument;

    EXPECT_EQ(control->Start(), oxa::result::InvalidArgument);
    // The settings are passed on before the task's own Start, so a refusal there means that it is
    // not called at all.
    EXPECT_EQ(m_task.starts, 0);
    EXPECT_FALSE(m_tasks.Running(TaskName));
}

TEST_F(HostTasks, RunATaskOnlyWhenItStarted)
{
    const auto control = Control();
    // The task is registered with its settings but has no object attached yet, and that is told
    // apart from an unknown name, which gives NotFound.
    EXPECT_EQ(control->Start(), oxa::result::NotInitialized) << "no task object to start";
    EXPECT_EQ(control->Stop(), oxa::result::Ok) << "nothing runs";

    AttachTheTask();
    m_task.startResult = oxa::result::AccessDenied;
    EXPECT_EQ(control->Start(), oxa::result::AccessDenied);
    EXPECT_FALSE(m_tasks.Running(TaskName));
    const oxa::SerObjHolder changed = Holding(WithNumber(2));
    ASSERT_EQ(control->SetSettings(&changed), oxa::result::Ok);
    // Empty for two reasons: no settings were written before the start, so it had none to pass on,
    // and the failed start left the task stopped, so the 2 was only kept.
    EXPECT_THAT(m_applied, IsEmpty());
}

TEST_F(HostTasks, RefuseSettingsOfAnotherTypeOrNone)
{
    const auto control = Control();
    const Inner inner;
    oxa::SerObjHolder other;
    // A valid record of another type, which differs from the registered settings in its
    // descriptor.
    other.CopyFrom(&inner, oxa::ser::DescriptorOf<Inner>(), nullptr);
    const oxa::SerObjHolder empty;

    EXPECT_EQ(control->SetSettings(&other), oxa::result::InvalidArgument);
    EXPECT_EQ(control->SetSettings(&empty), oxa::result::InvalidArgument);
    EXPECT_EQ(control->SetSettings(nullptr), oxa::result::InvalidArgument);
    EXPECT_EQ(control->GetSettings(nullptr), oxa::result::InvalidArgument);
    // None of the refused calls touched the settings that the fixture registered.
    EXPECT_EQ(NumberIn(m_tasks.Settings(TaskName)), 1U);
}

TEST_F(HostTasks, RecordTheUsersChoiceAndEveryCallInOrder)
{
    AttachTheTask();
    const auto control = Control();
    ASSERT_EQ(control->Start(), oxa::result::Ok);
    ASSERT_EQ(control->Enable(1), oxa::result::Ok);
    EXPECT_TRUE(m_tasks.Enabled(TaskName));
    ASSERT_EQ(control->Disable(1), oxa::result::Ok);
    EXPECT_FALSE(m_tasks.Enabled(TaskName));
    ASSERT_EQ(control->Stop(), oxa::result::Ok);
    // Answered but not recorded: the list below has four entries and none for this call.
    EXPECT_EQ(control->Reserved5(), oxa::result::NotImplemented);

    // Enable and Disable are recorded with the argument they were given, Start and Stop with 0.
    EXPECT_THAT(m_tasks.Calls(TaskName),
                ElementsAre(TaskControlCall{TaskControlStep::Start, 0}, TaskControlCall{TaskControlStep::Enable, 1},
                            TaskControlCall{TaskControlStep::Disable, 1}, TaskControlCall{TaskControlStep::Stop, 0}));
}

// One row of the suite: the name becomes the test's suffix, step selects what is told to fail, and
// call makes the matching request. The two must name the same step, or the failure would not be
// met. A plain function pointer is enough because the lambdas capture nothing.
struct StepFailure
{
    const char* name;
    TaskControlStep step;
    oxa::result_t (*call)(IHostTaskControl& control);
};

// Joins the fixture with its registered task to the parameter, so a step starts from the same
// stopped, enabled task with number 1.
class HostTaskStepFailure : public HostTasks, public ::testing::WithParamInterface<StepFailure>
{};

TEST_P(HostTaskStepFailure, AnswersTheCodeAndChangesNothing)
{
    AttachTheTask();
    m_tasks.Fail(TaskName, GetParam().step, oxa::result::AccessDenied);
    const auto control = Control();

    EXPECT_EQ(GetParam().call(*control), oxa::result::AccessDenied);
    // Neither count can be negative, so a sum of 0 means that neither Start nor Stop reached the
    // task.
    EXPECT_EQ(m_task.starts + m_task.stops, 0);
    // A task is enabled from the beginning, so this would turn false if the failing Disable had
    // taken effect.
    EXPECT_TRUE(m_tasks.Enabled(TaskName));
    EXPECT_EQ(NumberIn(m_tasks.Settings(TaskName)), 1U);

    m_tasks.Fail(TaskName, GetParam().step, oxa::result::Ok);
    // The control obtained while the failure was set is used again, so the failure is looked up at
    // the call. Stop succeeds here too, although nothing runs.
    EXPECT_EQ(GetParam().call(*control), oxa::result::Ok) << "works again";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HostTaskStepFailure,
    ::testing::Values(StepFailure{"Start", TaskControlStep::Start, [](IHostTaskControl& c) { return c.Start(); }},
                      StepFailure{"Stop", TaskControlStep::Stop, [](IHostTaskControl& c) { return c.Stop(); }},
                      StepFailure{"Disable", TaskControlStep::Disable,
                                  [](IHostTaskControl& c) { return c.Disable(1); }},
                      StepFailure{"GetSettings", TaskControlStep::GetSettings,
                                  [](IHostTaskControl& c) {
                                      oxa::SerObjHolder read;
                                      return c.GetSettings(&read);
                                  }},
                      StepFailure{"SetSettings", TaskControlStep::SetSettings,
                                  [](IHostTaskControl& c) {
                                      // 9 differs from the registered 1, so a write that got
                                      // through in spite of the failure would be noticed.
                                      const oxa::SerObjHolder changed = Holding(WithNumber(9));
                                      return c.SetSettings(&changed);
                                  }}),
    [](const auto& example) { return std::string(example.param.name); });

} // namespace
