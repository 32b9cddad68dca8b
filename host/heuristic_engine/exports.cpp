/*
 * Gives the host the C entry points of the engine module: the way to the service factory by class
 * ID, and the answer whether live objects still need the module in memory.
 */
#include "host/heuristic_engine/engine_service.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "oxa/module.h"
#include "wz/anti_phishing/heuristic_engine.h"

extern "C" {

oxa::result_t OXA_MODULE_CALL oxaGetObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId,
                                                  oxa::IObjectFactory** factory)
{
    if (factory == nullptr) {
        return oxa::result::InvalidArgument;
    }
    // For any other class the host gets a null pointer along with the error, never a stale one.
    if (classId != wz::services::anti_phishing::heuristic::EngineServiceFactoryClassId) {
        *factory = nullptr;
        return oxa::result::NotImplemented;
    }
    return oxa::GetClassObjectFactory<wz::host::heuristic_engine::EngineServiceFactory>(locator, factory);
}

oxa::result_t OXA_MODULE_CALL oxaCanUnloadModule()
{
    return oxa::detail::ModuleObjectCount() != 0 ? oxa::result::False : oxa::result::Ok;
}

// The engine keeps nothing that outlives its objects, so the host's last release changes nothing.
void OXA_MODULE_CALL LastReferenceReleased()
{}
}
