// The Do Not Track class sub-list: which class each of its IDs makes, and what it answers for the
// others.
#include "control_test_host.h"
#include "facade_desktop/dnt/control/dnt_class_factories.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "plugins/dnt/dnt.h"
#include "wz/dnt/control.h"
#include "wz/dnt/events.h"
#include "wz/dnt/task.h"
#include "wz/dnt_facade/dnt_facade.h"

#include <gtest/gtest.h>

#include <ios>

namespace {

using wz::tests::ControlHost;

// Takes the two steps a host takes: ask the sub-list for the factory of classId, then have that
// factory make the object. The code of whichever step fails is returned, so a test tells an ID
// outside the list from a listed class that can't be made by the code alone.
template <class I>
oxa::result_t CreateThrough(ControlHost& host, oxa::clsid_t classId, oxa::objptr_t<I>& created)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    if (const oxa::result_t found = wz::dnt::GetDntClassFactory(&host.core.locator, classId, factory.Receive());
        oxa::Failed(found)) {
        // A failed lookup must leave the out pointer empty, not only answer a code.
        EXPECT_FALSE(factory);
        return found;
    }
    oxa::iid_t iid = 0;
    // An interface type that declares no Iid is asked for with 0.
    if constexpr (requires { I::Iid; }) {
        iid = I::Iid;
    }
    return factory->CreateInstance(&host.core.locator, iid, created.ReceiveObject());
}

TEST(DntClassFactories, MakeTheTaskStateHandlerAndTheControl)
{
    ControlHost host;
    oxa::objptr_t<wz::dnt::IDntTaskStateChangedEvent> handler;
    oxa::objptr_t<plugins::dnt::IDntControl> control;

    EXPECT_EQ(CreateThrough(host, wz::dnt::DntTaskStateChangedEventHandlerClassId, handler), oxa::result::Ok);
    EXPECT_EQ(CreateThrough(host, wz::dnt::DntControlClassId, control), oxa::result::Ok);

    EXPECT_TRUE(handler);
    EXPECT_TRUE(control);
}

// ControlHost publishes the task manager, the task-state sink and the statistics sender, but no
// engine factory. NotFound, not NotImplemented, is therefore the expected code.
TEST(DntClassFactories, MakeTheFacadeWhichAsksForTheEnginesFactory)
{
    ControlHost host;
    oxa::objptr_t<wz::dnt_facade::IDntFacade> facade;

    EXPECT_EQ(CreateThrough(host, wz::dnt_facade::DntFacadeClassId, facade), oxa::result::NotFound);
    EXPECT_FALSE(facade);
}

TEST(DntClassFactories, AnswerNoFactoryForAnyOtherClass)
{
    ControlHost host;
    // Zero, and IDs that the Do Not Track headers declare but this sub-list must not serve.
    for (const oxa::clsid_t other : {oxa::clsid_t{0}, wz::dnt::DntTaskClassId, wz::dnt::DntEventDispatcherClassId,
                                     wz::dnt_facade::DntIpResolverClassId}) {
        oxa::objptr_t<oxa::IObject> created;
        EXPECT_EQ(CreateThrough(host, other, created), oxa::result::NotImplemented) << std::hex << other;
    }
}

} // namespace
