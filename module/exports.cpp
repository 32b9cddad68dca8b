#include "internal/oxa/module_lock.h"
#include "module/class_table.h"
#include "oxa/module.h"

#include <atomic>

namespace {

// Set when the host says it released its last reference. The module acts on nothing here:
// whether and when to unload is the host's decision.
std::atomic<std::int32_t> g_lastReferenceReleased{0};

} // namespace

extern "C" {

oxa::result_t OXA_MODULE_CALL oxaGetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId,
                                                  oxa::IObjectFactory** factory)
{
    return wz::module::GetClassObjectFactory(locator, classId, factory);
}

oxa::result_t OXA_MODULE_CALL oxaCanUnloadModule()
{
    return oxa::detail::ModuleObjectCount() != 0 ? oxa::result::False : oxa::result::Ok;
}

void OXA_MODULE_CALL LastReferenceReleased()
{
    g_lastReferenceReleased.store(1);
}
}
