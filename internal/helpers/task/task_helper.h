// How components reach a task of the host's task manager by its name: its control, and its
// settings, which they read, or change and write back.
//
// An edit reads the whole settings record, changes it and writes it back. Edits of one task by
// this module are serialized by one process-wide lock per task name, which spans the three steps,
// so that of two concurrent edits neither is lost. The lock is held while the host applies the
// settings; the task that receives them must not edit its own settings from that call. Reading
// takes no lock: it sees the settings of one write or another. Any thread.
#pragma once

#include "app_core/task_manager/task_manager.h"
#include "internal/oxa/serialization/ser_obj_descriptor_impl.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/serialization.h"
#include "oxa/string.h"

#include <mutex>
#include <string_view>
#include <utility>

namespace wz::helpers {

// The control of the task `name`. A missing task manager throws oxa::GetInterfaceException; a
// failing lookup throws oxa::CheckResultFailedException with its code.
oxa::objptr_t<app_core::task_manager::IHostTaskControl> GetTaskControl(oxa::IServiceLocator* locator,
                                                                       std::string_view name);

// A copy of the settings of `control`, which must be a record of the type `typeId`. A failing
// read throws oxa::CheckResultFailedException with its code; a holder without a record, or with
// one of another type, throws oxa::CheckFailedException.
oxa::SerObjHolder ReadTaskSettings(app_core::task_manager::IHostTaskControl& control, oxa::type_id_t typeId);

// Hands `settings` to `control`; a failure throws oxa::CheckResultFailedException with its code.
void WriteTaskSettings(app_core::task_manager::IHostTaskControl& control, const oxa::SerObjHolder& settings);

// The lock that serializes the edits of the task `name` by this module.
std::mutex& TaskSettingsLock(std::string_view name);

// The settings of `control` as a Record. Failures as ReadTaskSettings.
template <oxa::DescribedRecord Record>
class TaskSettingsCopy
{
public:
    explicit TaskSettingsCopy(app_core::task_manager::IHostTaskControl& control)
        : m_holder(ReadTaskSettings(control, Record::TypeId))
    {}

    Record& Settings() const noexcept
    {
        return *static_cast<Record*>(m_holder.Object());
    }
    const oxa::SerObjHolder& Holder() const noexcept
    {
        return m_holder;
    }

private:
    oxa::SerObjHolder m_holder;
};

// Edits the settings of the task `name` as a Record: `change(Record&)` changes them and answers
// whether they are to be written back. Answers whether they were written. An exception of
// `change` ends the edit with nothing written; failures of the three steps throw as
// GetTaskControl, ReadTaskSettings and WriteTaskSettings do.
template <oxa::DescribedRecord Record, class Change>
bool EditTaskSettings(oxa::IServiceLocator* locator, std::string_view name, Change&& change)
{
    const auto control = GetTaskControl(locator, name);
    const std::lock_guard edit(TaskSettingsLock(name));
    const TaskSettingsCopy<Record> settings(*control);
    if (!std::forward<Change>(change)(settings.Settings())) {
        return false;
    }
    WriteTaskSettings(*control, settings.Holder());
    return true;
}

} // namespace wz::helpers
