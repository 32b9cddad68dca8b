// For the tests of the controls that switch a task on and off through the host's task manager: a
// task that starts and stops, and the table of the switch's steps that can fail, each with the
// task-manager calls made up to the failing one. One thread.
#pragma once

#include "app_core/task_manager/task.h"
#include "host/host_object.h"
#include "host/task_manager.h"
#include "oxa/result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wz::test {

// A task that starts and stops.
class IdleTask final : public host::HostObject<app_core::task_manager::task::ITask>
{
public:
    oxa::result_t Start() noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t Stop() noexcept override
    {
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
};

struct SwitchFailure
{
    const char* name;
    bool enable;
    host::TaskControlStep failing;
    std::vector<host::TaskControlCall> calls;
};

// Switching on starts the task and then enables it; switching off disables and then stops it.
inline std::vector<SwitchFailure> SwitchFailures()
{
    using host::TaskControlStep;
    return {
        SwitchFailure{"Start", true, TaskControlStep::Start, {{TaskControlStep::Start}}},
        SwitchFailure{
            "Enable", true, TaskControlStep::Enable, {{TaskControlStep::Start}, {TaskControlStep::Enable, 1}}},
        SwitchFailure{"Disable", false, TaskControlStep::Disable, {{TaskControlStep::Disable, 1}}},
        SwitchFailure{"Stop", false, TaskControlStep::Stop, {{TaskControlStep::Disable, 1}, {TaskControlStep::Stop}}}};
}

// The name of a row of the table, for INSTANTIATE_TEST_SUITE_P.
struct SwitchFailureName
{
    std::string operator()(const ::testing::TestParamInfo<SwitchFailure>& row) const
    {
        return row.param.name;
    }
};

} // namespace wz::test
