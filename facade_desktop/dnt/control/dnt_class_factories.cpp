#include "facade_desktop/dnt/control/dnt_class_factories.h"

#include "facade_desktop/dnt/control/dnt_control.h"
#include "facade_desktop/dnt/control/dnt_task_state_changed_event_handler.h"
#include "facade_desktop/dnt_facade/dnt_facade.h"
#include "internal/oxa/object_base.h"
#include "wz/dnt/control.h"
#include "wz/dnt_facade/dnt_facade.h"

namespace wz::dnt {
namespace {

template <class Class>
struct Served
{
    oxa::clsid_t classId;
};

template <class Class, class... Others>
oxa::result_t FactoryOf(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory,
                        Served<Class> served, Served<Others>... others)
{
    if (classId == served.classId) {
        return oxa::GetClassObjectFactory<Class>(locator, factory);
    }
    if constexpr (sizeof...(Others) == 0) {
        *factory = nullptr;
        return oxa::result::NotImplemented;
    } else {
        return FactoryOf(locator, classId, factory, others...);
    }
}

} // namespace

oxa::result_t GetDntClassFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory)
{
    return FactoryOf(
        locator, classId, factory, Served<DntTaskStateChangedEventHandler>{DntTaskStateChangedEventHandlerClassId},
        Served<DntControl>{DntControlClassId}, Served<dnt_facade::DntFacade>{dnt_facade::DntFacadeClassId});
}

} // namespace wz::dnt
