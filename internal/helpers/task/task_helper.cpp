#include "internal/helpers/task/task_helper.h"

#include "internal/oxa/object_client.h"

#include <list>
#include <string>

namespace wz::helpers {

namespace {

struct NamedLock
{
    std::string name;
    std::mutex lock;
};

} // namespace

oxa::objptr_t<app_core::task_manager::IHostTaskControl> GetTaskControl(oxa::IServiceLocator* locator,
                                                                       std::string_view name)
{
    const auto manager = oxa::GetInterface<app_core::task_manager::ITaskManager>(locator);
    oxa::objptr_t<app_core::task_manager::IHostTaskControl> control;
    if (const oxa::result_t found = manager->GetTaskControl(oxa::string8_t(name), control.Receive());
        oxa::Failed(found)) {
        // A failed call hands out no reference, whatever it left in the pointer.
        control.Detach();
        throw oxa::CheckResultFailedException(found);
    }
    oxa::Check(static_cast<bool>(control));
    return control;
}

oxa::SerObjHolder ReadTaskSettings(app_core::task_manager::IHostTaskControl& control, oxa::type_id_t typeId)
{
    oxa::SerObjHolder settings;
    oxa::CheckResult(control.GetSettings(&settings));
    oxa::Check(settings.Object() != nullptr && settings.Descriptor() != nullptr &&
               settings.Descriptor()->typeId == typeId);
    return settings;
}

void WriteTaskSettings(app_core::task_manager::IHostTaskControl& control, const oxa::SerObjHolder& settings)
{
    oxa::CheckResult(control.SetSettings(&settings));
}

std::mutex& TaskSettingsLock(std::string_view name)
{
    // The module knows a few task names; each lock lives as long as the module, and a list keeps
    // every lock where it was made while others are added.
    static std::mutex namesLock;
    static std::list<NamedLock> locks;
    const std::lock_guard guard(namesLock);
    for (NamedLock& named : locks) {
        if (named.name == name) {
            return named.lock;
        }
    }
    NamedLock& added = locks.emplace_back();
    added.name = name;
    return added.lock;
}

} // namespace wz::helpers
