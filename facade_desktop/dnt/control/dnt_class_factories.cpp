/*
 * Finds the factory for a Do Not Track class ID by giving GetSubListFactory a list that ties each
 * component type to its ID.
 */
#include "facade_desktop/dnt/control/dnt_class_factories.h"

#include "facade_desktop/dnt/control/dnt_control.h"
#include "facade_desktop/dnt/control/dnt_task_state_changed_event_handler.h"
#include "facade_desktop/dnt_facade/dnt_facade.h"
#include "internal/oxa/object_base.h"
#include "wz/dnt/control.h"
#include "wz/dnt_facade/dnt_facade.h"

namespace wz::dnt {

oxa::result_t GetDntClassFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory)
{
    // A further class needs an entry here; without one its ID is answered as unknown even though
    // the component exists.
    return oxa::GetSubListFactory(
        locator, classId, factory,
        oxa::ServedClass<DntTaskStateChangedEventHandler>{DntTaskStateChangedEventHandlerClassId},
        oxa::ServedClass<DntControl>{DntControlClassId},
        oxa::ServedClass<dnt_facade::DntFacade>{dnt_facade::DntFacadeClassId});
}

} // namespace wz::dnt
