/*
 * Tests EditTaskSettings, which reads a task's settings, lets a callback change them and writes
 * them back only when the callback returns true. The fixture publishes a task manager holding one
 * task whose record has number 1. Kept() and Wrote() then look at that manager directly, so they
 * show what was really stored and whether a write was tried. Further tests make single steps fail,
 * ask for the wrong type and let many threads edit at once.
 */
#include "app_core/task_manager/task_manager.h"
#include "host/core_services.h"
#include "host/task_manager.h"
#include "internal/helpers/task/task_helper.h"
#include "internal/oxa/exception.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "tests/internal/oxa/serialization/sample_records.h"
#include "tests/support/latch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using wz::helpers::EditTaskSettings;
using wz::host::TaskControlCall;
using wz::host::TaskControlStep;
using wz::testing::records::Inner;
using wz::testing::records::Sample;
using wz::testing::records::Twin;

constexpr const char* TaskName = "SampleTask";
constexpr const char* HelperFile = "internal/helpers/task/task_helper.cpp";

class TaskSettingsEdit : public ::testing::Test
{
protected:
    TaskSettingsEdit()
    {
        // A local that ends with the constructor, while Kept() reads the settings later, so the
        // manager has to keep its own copy.
        Sample settings;
        settings.number = 1;
        m_tasks.AddTask(TaskName, oxa::ser::ViewOf(settings, nullptr));
        m_host.locator.Publish<app_core::task_manager::ITaskManager>(&m_tasks);
    }

    Sample Kept() const
    {
        const oxa::SerObjHolder kept = m_tasks.Settings(TaskName);
        // Copies the record before `kept` goes at the end of the function. The cast is unchecked,
        // so this works only for a task whose settings are a Sample.
        return *static_cast<const Sample*>(kept.Object());
    }

    // Searches the recorded calls, so it would notice even a write that stored equal values.
    // Adding the task does not count as one.
    bool Wrote() const
    {
        const auto calls = m_tasks.Calls(TaskName);
        return std::any_of(calls.begin(), calls.end(),
                           [](const TaskControlCall& call) { return call.step == TaskControlStep::SetSettings; });
    }

    // Declared first: the locator holds the task manager until it goes. Its records are on the
    // process heap, which outlives both.
    wz::host::TaskManager m_tasks;
    wz::host::CoreServices m_host;
};

TEST_F(TaskSettingsEdit, WritesTheChangedRecordBack)
{
    const bool written = EditTaskSettings<Sample>(&m_host.locator, TaskName, [](Sample& settings) {
        EXPECT_EQ(settings.number, 1U);
        settings.number = 2;
        settings.texts.push_back(oxa::string8_t("added"));
        return true;
    });

    EXPECT_TRUE(written);
    EXPECT_EQ(Kept().number, 2U);
    // Ends the test on a mismatch, because the next line would read past the end of an empty list.
    ASSERT_EQ(Kept().texts.size(), 1U);
    EXPECT_EQ(Kept().texts[0], "added");
}

TEST_F(TaskSettingsEdit, WritesNothingWhenTheChangeSaysSoOrThrows)
{
    EXPECT_FALSE(EditTaskSettings<Sample>(&m_host.locator, TaskName, [](Sample& settings) {
        settings.number = 5;
        return false;
    }));
    EXPECT_THROW(EditTaskSettings<Sample>(&m_host.locator, TaskName,
                                          [](Sample& settings) -> bool {
                                              settings.number = 6;
                                              throw oxa::CheckFailedException();
                                          }),
                 oxa::CheckFailedException);

    EXPECT_FALSE(Wrote());
    // Neither 5 nor 6 arrived: the callback changes a working copy, which is dropped when it
    // returns false or throws.
    EXPECT_EQ(Kept().number, 1U);
}

TEST_F(TaskSettingsEdit, OfAnUnknownTaskFailsWithTheLookupsCode)
{
    try {
        EditTaskSettings<Sample>(&m_host.locator, "OtherTask", [](Sample&) { return true; });
        FAIL() << "no exception";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), oxa::result::NotFound);
        // The exception names the source file of the failed check, here the helper's own and not
        // this test.
        EXPECT_STREQ(failure.File(), HelperFile);
    }
}

TEST_F(TaskSettingsEdit, WithoutATaskManagerFailsToGetTheService)
{
    // Has no task manager published, so the lookup of the service fails before any task is sought.
    wz::host::CoreServices bare;
    try {
        wz::helpers::GetTaskControl(&bare.locator, TaskName);
        FAIL() << "no exception";
    } catch (const oxa::GetInterfaceException& failure) {
        EXPECT_EQ(failure.Iid(), app_core::task_manager::ITaskManager::Iid);
    }
}

struct FailingStep
{
    // Becomes the suffix of the test's name, so it must be unique and consist of letters, digits
    // or underscores.
    const char* name;
    TaskControlStep step;
    oxa::result_t code;
};

class TaskSettingsStepFailure : public TaskSettingsEdit, public ::testing::WithParamInterface<FailingStep>
{};

TEST_P(TaskSettingsStepFailure, ThrowsTheStepsCodeAndKeepsTheSettings)
{
    // Makes just this step of the task answer with the code. For "Write", the callback has already
    // set 3 when the step fails with InvalidState, yet the stored number stays 1.
    m_tasks.Fail(TaskName, GetParam().step, GetParam().code);
    try {
        EditTaskSettings<Sample>(&m_host.locator, TaskName, [](Sample& settings) {
            settings.number = 3;
            return true;
        });
        FAIL() << "no exception";
    } catch (const oxa::CheckResultFailedException& failure) {
        EXPECT_EQ(failure.Code(), GetParam().code);
        EXPECT_STREQ(failure.File(), HelperFile);
    }
    // Kept() asks the manager directly, so it can read even when the task's GetSettings step is
    // set to fail.
    EXPECT_EQ(Kept().number, 1U);
}

INSTANTIATE_TEST_SUITE_P(Steps, TaskSettingsStepFailure,
                         ::testing::Values(FailingStep{"Read", TaskControlStep::GetSettings, oxa::result::AccessDenied},
                                           FailingStep{"Write", TaskControlStep::SetSettings,
                                                       oxa::result::InvalidState}),
                         [](const auto& example) { return std::string(example.param.name); });

TEST_F(TaskSettingsEdit, RefusesSettingsOfAnotherType)
{
    wz::host::TaskManager tasks;
    tasks.AddTask("TwinTask", oxa::ser::ViewOf(Twin{}, nullptr));
    wz::host::CoreServices host;
    host.locator.Publish<app_core::task_manager::ITaskManager>(&tasks);

    bool changed = false;
    EXPECT_THROW(EditTaskSettings<Inner>(&host.locator, "TwinTask",
                                         [&](Inner&) {
                                             changed = true;
                                             return true;
                                         }),
                 oxa::CheckFailedException);
    // The type is checked before the callback runs; otherwise it would treat a Twin as an Inner.
    EXPECT_FALSE(changed);
}

TEST_F(TaskSettingsEdit, KeepsEveryOneOfManyConcurrentEdits)
{
    // 8 threads with 50 edits each must leave 400 texts.
    constexpr std::size_t Threads = 8;
    constexpr std::size_t EditsEach = 50;
    wz::test::Latch start(Threads);
    std::vector<std::thread> editors;
    editors.reserve(Threads);
    for (std::size_t thread = 0; thread < Threads; ++thread) {
        // Takes `thread` by value, because the loop changes it while the editors run.
        editors.emplace_back([&, thread] {
            // Holds each editor until all eight have arrived, so that their edits overlap.
            start.arrive_and_wait();
            for (std::size_t edit = 0; edit < EditsEach; ++edit) {
                const std::string text = std::to_string(thread) + "." + std::to_string(edit);
                // If two edits read the same list and each wrote it back with its own text, one
                // text would be lost and the total would fall below 400. Reading, changing and
                // writing must therefore act as one step towards other edits.
                EditTaskSettings<Sample>(&m_host.locator, TaskName, [&](Sample& settings) {
                    settings.texts.push_back(oxa::string8_t(text.c_str()));
                    return true;
                });
            }
        });
    }
    for (std::thread& editor : editors) {
        editor.join();
    }

    EXPECT_EQ(Kept().texts.size(), Threads * EditsEach);
}

} // namespace
