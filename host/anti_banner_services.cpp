/*
 * Brings up the anti-banner components in a fixed order and stops at the first step that fails.
 * The steps share one Offering, which carries the failure code that Offer returns, and one
 * locator, where the components are published for those made later. The upgraded settings pass
 * from UpgradedSettings to OfferTask, which builds, registers and starts the task. An
 * AntiBannerServices exists only once that start has succeeded, and its destructor stops the task
 * again.
 */
#include "host/anti_banner_services.h"

#include "app_core/facade/settings_upgrade.h"
#include "app_core/service_manager/storage_update.h"
#include "app_core/task_manager/task.h"
#include "app_core/task_manager/task_manager.h"
#include "drovan/settings.h"
#include "host/folder_data_storage.h"
#include "host/module_offering.h"
#include "host/module_services.h"
#include "host/settings_stores.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "wz/anti_banner/control.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/anti_banner/rules_provider_factory.h"
#include "wz/anti_banner/task.h"
#include "wz/anti_banner/task_drovan_settings_converter.h"
#include "wz/anti_banner/task_settings.h"
#include "wz/anti_banner_facade/filter_factory_provider.h"

#include <stdexcept>
#include <utility>

namespace wz::host {
namespace {

namespace anti_banner = wz::anti_banner;
namespace anti_banner_facade = wz::anti_banner_facade;
using app_core::service_manager::IStorageObjectState;

// A new component of `classId` that offers I and takes its lists from `storage`.
template <class I>
bool OfferStored(Offering& offering, const char* what, oxa::clsid_t classId, storage::IDataStorage& storage,
                 oxa::objptr_t<I>& component)
{
    oxa::objptr_t<IStorageObjectState> state;
    // The && chain keeps the order: the component is dereferenced only after it was created, and
    // its storage is set only once the state interface was found. Callers publish it only after
    // this returns true, so it never enters the locator without its storage.
    return offering.Create(what, classId, component) && offering.Query(what, *component, state) &&
           offering.Succeeded(what, "its storage", state->SetStorage(&storage));
}

// The partner list first: the rules provider factory takes it when it is made.
bool OfferLists(Offering& offering, ServiceLocator& locator, const std::filesystem::path& dataFolder)
{
    // Both components get the same storage object, so they read from one folder.
    const auto storage = CreateFolderDataStorage(dataFolder / StorageFolderName);
    oxa::objptr_t<anti_banner::IPartnerInformation> partners;
    if (!OfferStored(offering, "partner list", anti_banner::PartnerInformationClassId, *storage, partners)) {
        return false;
    }
    locator.Publish(partners.Get(), anti_banner::PartnerInformationClassId);
    oxa::objptr_t<anti_banner::IRulesProviderFactory> rules;
    if (!OfferStored(offering, "rules provider factory", anti_banner::RulesProviderFactoryClassId, *storage, rules)) {
        return false;
    }
    locator.Publish(rules.Get(), anti_banner::RulesProviderFactoryClassId);
    return true;
}

// Both pointers lead to one component, the second being queried from the first, and they are
// published under the same class id. Nothing is published until both are there.
bool OfferFilters(Offering& offering, ServiceLocator& locator)
{
    oxa::objptr_t<anti_banner_facade::IFilterFactoryProvider> filters;
    oxa::objptr_t<anti_banner_facade::ISslFilterFactory> tlsFilters;
    if (!offering.Create("filter factory provider", anti_banner_facade::FilterFactoryProviderClassId, filters) ||
        !offering.Query("filter factory provider", *filters, tlsFilters)) {
        return false;
    }
    locator.Publish(filters.Get(), anti_banner_facade::FilterFactoryProviderClassId);
    locator.Publish(tlsFilters.Get(), anti_banner_facade::FilterFactoryProviderClassId);
    return true;
}

// The same pattern with the two sides of one component: the listener is published with the
// subscription, and the subscription also goes back to the caller, which keeps it for Events().
bool OfferEvents(Offering& offering, ServiceLocator& locator,
                 oxa::objptr_t<anti_banner::IAntiBannerBlockEventsSubscription>& subscription)
{
    using anti_banner::AntiBannerEventsSubscriptionClassId;
    oxa::objptr_t<anti_banner::IAntiBannerEventListener> listener;
    if (!offering.Create("events subscription", AntiBannerEventsSubscriptionClassId, subscription) ||
        !offering.Query("events subscription", *subscription, listener)) {
        return false;
    }
    locator.Publish(subscription.Get(), AntiBannerEventsSubscriptionClassId);
    locator.Publish(listener.Get(), AntiBannerEventsSubscriptionClassId);
    return true;
}

// The task's first settings, as the upgrader makes them of an empty profile of the older version.
bool UpgradedSettings(Offering& offering, oxa::SerObjHolder& settings)
{
    oxa::objptr_t<app_core::facade::upgrade::ISettingsUpgrader> upgrader;
    if (!offering.Create("settings upgrader", anti_banner::SettingsUpgraderClassId, upgrader)) {
        return false;
    }
    DrovanSettingsStore oldStore;
    // The old store reports trouble by throwing, while the steps here report through the Offering.
    // The exception is turned into a failure at this point, and any runtime_error gets the same
    // code.
    try {
        oldStore.SetProfile(anti_banner::OldProfileName, ::drovan::cAntibannerTaskSettings());
    } catch (const std::runtime_error& error) {
        return offering.Fail(std::string("the old settings store cannot keep a profile: ") + error.what(),
                             oxa::result::OutOfMemory);
    }
    // Both stores live only as long as this call. The profile is added before the upgrade and read
    // back afterwards under the same name, into the caller's holder.
    SettingsStore newStore;
    const std::string taskName(anti_banner::AntiBannerTaskName);
    newStore.AddProfile(taskName);
    if (!offering.Succeeded("settings upgrader", "the upgrade",
                            upgrader->Upgrade(nullptr, &oldStore, nullptr, &newStore))) {
        return false;
    }
    settings = newStore.Settings(taskName);
    // The upgrade can succeed and still leave nothing usable, so the record is checked too. The
    // object is tested for null before its descriptor is read, and the type id is what makes the
    // static_cast in OfferTask valid.
    if (settings.Object() == nullptr || settings.Descriptor()->typeId != anti_banner::TaskSettings::TypeId) {
        return offering.Fail("the settings upgrader wrote no anti-banner settings", oxa::result::NotFound);
    }
    return true;
}

// The task, added to the task manager with `settings` and started through its control.
bool OfferTask(Offering& offering, TaskManager& taskManager, const oxa::SerObjHolder& settings,
               oxa::objptr_t<app_core::task_manager::IHostTaskControl>& control)
{
    // Three interfaces of one task object: `task` is attached to the manager, `construct` takes
    // the first settings, and `taskSettings` takes the later ones.
    oxa::objptr_t<app_core::task_manager::task::ITask> task;
    oxa::objptr_t<anti_banner::ITaskConstruct> construct;
    oxa::objptr_t<anti_banner::ITaskSettings> taskSettings;
    if (!offering.Create("task", anti_banner::AntiBannerTaskClassId, task) ||
        !offering.Query("task", *task, construct) || !offering.Query("task", *task, taskSettings)) {
        return false;
    }
    const auto* record = static_cast<const anti_banner::TaskSettings*>(settings.Object());
    // Constructed before the task manager hears of it, so that a task that refuses its settings
    // leaves no entry behind.
    if (!offering.Succeeded("task", "its settings", construct->Construct(record))) {
        return false;
    }
    const std::string taskName(anti_banner::AntiBannerTaskName);
    taskManager.AddTask(taskName, settings.View());
    // The callback holds its own copy of `taskSettings`, so the interface stays valid after this
    // function returns. It casts without looking at the type, so whoever changes this task's
    // settings must pass a TaskSettings record.
    taskManager.AttachTask(taskName, task, [taskSettings](const oxa::SerObjView& changed) {
        return taskSettings->SetSettings(static_cast<const anti_banner::TaskSettings*>(changed.object));
    });
    if (!offering.Succeeded("task manager", "the task's control",
                            taskManager.GetTaskControl(oxa::string8_t(taskName), control.Receive()))) {
        // A failed call hands over no reference, even if it wrote an address. Detach forgets that
        // address, where the pointer's destructor would release a reference that was never given.
        control.Detach();
        return false;
    }
    // Starting comes last. If it fails, no AntiBannerServices is made and so Stop is not called
    // either.
    return offering.Succeeded("task", "to start", control->Start());
}

} // namespace

// Private, so that Offer alone decides when one is made. It passes the control of a started task,
// which is why the destructor and Task() use `m_task` without a null check.
AntiBannerServices::AntiBannerServices(oxa::objptr_t<app_core::task_manager::IHostTaskControl> task,
                                       oxa::objptr_t<anti_banner::IAntiBannerBlockEventsSubscription> events)
    : m_task(std::move(task)), m_events(std::move(events))
{}

AntiBannerServices::~AntiBannerServices()
{
    // A destructor has no way to report the result, so it is dropped. The members are released
    // after this body, so the control is still held while the task stops.
    static_cast<void>(m_task->Stop());
}

oxa::result_t AntiBannerServices::Offer(const Module& module, ServiceLocator& locator,
                                        const std::filesystem::path& dataFolder, TaskManager& taskManager,
                                        std::unique_ptr<AntiBannerServices>& services, std::string& reason)
{
    Offering offering(module, locator, reason);
    oxa::objptr_t<anti_banner::IAntiBannerBlockEventsSubscription> events;
    oxa::SerObjHolder settings;
    oxa::objptr_t<app_core::task_manager::IHostTaskControl> task;
    // The || chain runs the steps from left to right and skips the rest after a failure, so the
    // order here is the order in which components become available to later ones.
    if (!OfferLists(offering, locator, dataFolder) || !OfferFilters(offering, locator) ||
        !OfferEvents(offering, locator, events) || !UpgradedSettings(offering, settings) ||
        !OfferTask(offering, taskManager, settings, task)) {
        return offering.Code();
    }
    // make_unique cannot reach the private constructor. If `services` already held an object, it
    // is destroyed here, and its task is stopped only after the new one has started.
    services.reset(new AntiBannerServices(std::move(task), std::move(events)));
    return oxa::result::Ok;
}

} // namespace wz::host
