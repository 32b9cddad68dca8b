// The class-table entry of the anti-banner control classes: which class IDs it serves, and what
// each class answers to QueryInterface.
#include "app_core/facade/settings_upgrade.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "services/anti_banner/task_control/task_control_factories.h"
#include "task_control_test_host.h"
#include "wz/anti_banner/block_events.h"
#include "wz/anti_banner/control.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/anti_banner/task_drovan_settings_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace wz::anti_banner; // NOLINT(google-build-using-namespace): the table names many of its IDs.

struct ServedClass
{
    const char* name;
    oxa::clsid_t classId;
    // The interface of ID 0 first.
    std::vector<oxa::iid_t> interfaces;
};

class TaskControlFactories : public ::testing::TestWithParam<ServedClass>
{
protected:
    wz::tests::TaskControlHost m_host;
};

TEST_P(TaskControlFactories, MakeTheClassWithItsInterfacesAndNoOther)
{
    oxa::objptr_t<oxa::IObject> object;
    ASSERT_EQ(m_host.Create(GetParam().classId, object), oxa::result::Ok);

    for (const oxa::iid_t iid : GetParam().interfaces) {
        oxa::objptr_t<oxa::IObject> found;
        ASSERT_EQ(object->QueryInterface(iid, found.ReceiveObject()), oxa::result::Ok) << iid;
        // Of the same object: its interface of ID 0 is the one the factory handed out.
        oxa::objptr_t<oxa::IObject> first;
        ASSERT_EQ(found->QueryInterface(0, first.ReceiveObject()), oxa::result::Ok) << iid;
        EXPECT_EQ(first.Get(), object.Get()) << iid;
    }
    for (const oxa::iid_t other :
         {IAntiBannerControl::Iid, IPartnerInformation::Iid, ITaskDrovanSettingsConverter::Iid}) {
        if (std::find(GetParam().interfaces.begin(), GetParam().interfaces.end(), other) !=
            GetParam().interfaces.end()) {
            continue;
        }
        void* found = &object;
        EXPECT_EQ(object->QueryInterface(other, &found), oxa::result::NoInterface) << other;
        EXPECT_EQ(found, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Classes, TaskControlFactories,
    ::testing::Values(
        ServedClass{"Control", AntiBannerControlClassId, {0, IAntiBannerControl::Iid}},
        ServedClass{"Information", AntiBannerInformationClassId, {0, IAntiBannerInformation::Iid}},
        ServedClass{"EventsSubscription",
                    AntiBannerEventsSubscriptionClassId,
                    {0, IAntiBannerBlockEventsSubscription::Iid, IAntiBannerEventListener::Iid}},
        ServedClass{"SiteBlockingStatus", AntiBannerSiteBlockingStatusClassId, {0, IAntiBannerSiteBlockingStatus::Iid}},
        ServedClass{
            "SettingsUpgrader", SettingsUpgraderClassId, {0, app_core::facade::upgrade::ISettingsUpgrader::Iid}}),
    [](const auto& example) { return std::string(example.param.name); });

TEST(TaskControlFactoriesOfOthers, AnswerNotImplementedWithNoFactory)
{
    wz::tests::TaskControlHost host;
    // The converter has an entry of its own.
    for (const oxa::clsid_t classId :
         {TaskDrovanSettingsConverterClassId, PartnerInformationClassId, oxa::clsid_t{0}}) {
        // A sentinel that the entry must overwrite.
        auto* factory =
            reinterpret_cast<oxa::IObjectFactory*>(&host); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
        EXPECT_EQ(GetTaskControlFactory(&host.core.locator, classId, &factory), oxa::result::NotImplemented) << classId;
        EXPECT_EQ(factory, nullptr);
    }
}

} // namespace
