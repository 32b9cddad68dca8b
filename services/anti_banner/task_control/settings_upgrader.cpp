/*
 * Turns the old profile into TaskSettings and hands the result to the new store. Upgrade fetches
 * the old object, verifies its type and copies it; Convert then walks its users, sorts them into
 * default, system and ordinary ones, and lets ReadUser fill the matching settings. A profile that
 * either store reports as NotFound ends the upgrade without an error, while other failures are
 * thrown and become the result code. The old object is freed on every way out by its holder.
 */
#include "services/anti_banner/task_control/settings_upgrader.h"

#include "drovan/host_types.h"
#include "drovan/root.h"
#include "drovan/serializable.h"
#include "drovan/settings.h"
#include "drovan/types.h"
#include "internal/helpers/drovan/drovan_strings.h"
#include "internal/helpers/drovan/exported_routines.h"
#include "internal/helpers/drovan/g_root_initializer.h"
#include "internal/helpers/drovan/settings_conversion.h"
#include "internal/helpers/principal_id/principal_id_converters.h"
#include "internal/helpers/settings_descriptors/anti_banner_settings_descriptors.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/serialization.h"
#include "oxa/tracer.h"
#include "services/anti_banner/task_control/anti_banner_task_access.h"
#include "wz/anti_banner/task_drovan_settings_converter.h"
#include "wz/anti_banner/task_settings.h"

#include <string_view>
#include <utility>

namespace wz::anti_banner {
namespace {

namespace upgrade = app_core::facade::upgrade;

// How the older profile names the settings of every user who has none of their own.
constexpr const char* DefaultUserName = ".DEFAULT";
// Names that begin with it and are not DefaultUserName belong to the system, not to a user.
constexpr char16_t SystemNamePrefix = u'.';

// The settings object of the old store, which the root made and the caller frees.
class OldProfileSettings
{
public:
    OldProfileSettings() noexcept = default;
    // A copy would hold the same pointer, and both destructors would then free one object.
    OldProfileSettings(const OldProfileSettings&) = delete;
    OldProfileSettings& operator=(const OldProfileSettings&) = delete;
    ~OldProfileSettings()
    {
        ::drovan::FreeDrovanObject(m_object);
    }

    ::drovan::cSerializable** Receive() noexcept
    {
        // Meant for one call per holder: a second pointer written here would replace the first
        // without freeing it.
        return &m_object;
    }
    const ::drovan::cSerializable* Get() const noexcept
    {
        return m_object;
    }

private:
    ::drovan::cSerializable* m_object = nullptr;
};

// Brings the error codes of the old store into the exception flow, so that one bad user ends the
// whole conversion.
void ThrowIfFailed(::drovan::error_t code)
{
    if (::drovan::Failed(code)) {
        ::drovan::ThrowFailure(code);
    }
}

bool IsDefaultUserName(const ::drovan::cDrString16& name)
{
    bool equal = false;
    ThrowIfFailed(helpers::drovan::CompareText(name, DefaultUserName, equal));
    return equal;
}

EnabledString16 FromDrovanItem(const ::drovan::cEnabledStrItem& item)
{
    return {.value = helpers::drovan::ToOxaString(item.value),
            .enabled = helpers::drovan::FromDrovanFlag(item.enabled)};
}

// What the older settings say of a user; what they do not know keeps the defaults, and the
// lists that they always applied are switched on.
void ReadUser(const ::drovan::cAntibannerUserSettings& source, TaskUserSettings& target)
{
    target.enabled = helpers::drovan::FromDrovanFlag(source.enabled);
    // Only the two URL mask lists are taken over; domainWhiteList is not touched and keeps its
    // default.
    helpers::drovan::AppendFromDrovanList(target.requestUrlMaskBlackList, source.blackList, FromDrovanItem);
    helpers::drovan::AppendFromDrovanList(target.requestUrlMaskWhiteList, source.whiteList, FromDrovanItem);
    target.useRequestUrlMaskBlackList = true;
    target.usePartnersWhiteList = true;
    target.useRequestUrlMaskWhiteList = true;
}

// Returns a complete result or throws. Users keep the order of the profile, and two entries with
// the same name are not merged.
TaskSettings Convert(const ::drovan::cAntibannerTaskSettings& profile)
{
    TaskSettings settings;
    for (const auto& held : profile.users) {
        const ::drovan::cSerializable* const object = held.object;
        // An empty slot or an object of another type is passed over, unlike a user item without
        // proper settings, which fails the conversion below.
        if (object == nullptr || !object->IsBasedOn(::drovan::PerUserSettingsItemTypeId)) {
            continue;
        }
        ::drovan::cPerUserSettingsItem item;
        ThrowIfFailed(item.Assign(object, false, false));
        const std::u16string_view name = item.userName.View();
        // The empty test has to come first, since front() on an empty view is undefined.
        const bool isSystemName = !name.empty() && name.front() == SystemNamePrefix;
        // Sorts the names: "" and ".DEFAULT" are the default user, another name with a leading
        // dot, such as ".X", is skipped below, and one such as "S-1-5-18" goes on as an ordinary
        // user. The text comparison runs only for names with the leading dot.
        const bool isDefault = name.empty() || (isSystemName && IsDefaultUserName(item.userName));
        if (isSystemName && !isDefault) {
            continue;
        }
        const ::drovan::cSerializable* const userSettings = item.settings.object;
        // Checked after the system names are skipped, so missing settings of a system entry do no
        // harm. The type test is also what makes the static_cast below valid.
        oxa::Check(userSettings != nullptr && userSettings->IsBasedOn(::drovan::AntibannerUserSettingsTypeId));
        const auto& oldSettings = static_cast<const ::drovan::cAntibannerUserSettings&>(*userSettings);
        if (isDefault) {
            // If the profile holds both an empty name and ".DEFAULT", both are read into this one
            // object and the later one decides enabled.
            ReadUser(oldSettings, settings.defaultUserSettings);
            continue;
        }
        TaskPerUserSettings entry;
        // The old profile names a user by the text of the SID, whereas the new settings hold the
        // converted form.
        entry.user = helpers::ConvertStringToSid(helpers::drovan::ToOxaString(item.userName));
        ReadUser(oldSettings, entry.settings);
        settings.usersSettings.push_back(std::move(entry));
    }
    return settings;
}

} // namespace

SettingsUpgrader::SettingsUpgrader(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{
    // Done in the constructor so that the root is set before Upgrade handles its first drovan
    // object.
    helpers::drovan::InitializeGlobalRoot(locator);
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "SettingsUpgrader created");
}

oxa::result_t SettingsUpgrader::Upgrade(oxa::IObject* /*reserved1*/, oxa::IObject* oldStorage,
                                        oxa::IObject* /*reserved3*/, upgrade::ISettingsStorage* newStorage) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "wz::anti_banner::SettingsUpgrader::Upgrade");
        // Just the old and the new storage are used; the two reserved arguments may be null.
        oxa::Check(oldStorage != nullptr);
        oxa::Check(newStorage != nullptr);
        const auto drovanStorage = oxa::query_interface_cast<upgrade::IDrovanSettingsStorage>(oldStorage);

        OldProfileSettings profile;
        const oxa::result_t found =
            drovanStorage->GetProfileSettings(oxa::string8_t(OldProfileName), profile.Receive());
        // Tested ahead of CheckResult, which would otherwise report a host that never had the old
        // profile as a failed upgrade.
        if (found == oxa::result::NotFound) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "No settings for ", OldProfileName,
                               " are provided. Do nothing.");
            return;
        }
        oxa::CheckResult(found);
        // Asks for the exact type, where Convert accepts derived ones with IsBasedOn; the cast
        // below relies on it.
        oxa::Check(profile.Get() != nullptr && profile.Get()->GetTypeId() == ::drovan::cAntibannerTaskSettings::TypeId);

        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Convert drovan settings to OXA");
        const ::drovan::cAntibannerTaskSettings copy(
            static_cast<const ::drovan::cAntibannerTaskSettings&>(*profile.Get()));
        // Finished before the holder is filled, so an exception from any user leaves the new store
        // as it was.
        const TaskSettings settings = Convert(copy);

        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Set converted settings up...");
        oxa::SerObjHolder holder;
        // The descriptor has to be that of the type behind the pointer, as it tells the holder how
        // to copy the settings.
        holder.CopyFrom(&settings, oxa::ser::DescriptorOf<TaskSettings>(), AllocatorService());
        const oxa::result_t stored = newStorage->SetProfileSettings(oxa::string8_t(AntiBannerTaskName), &holder);
        // A new store without this profile is accepted as well: the converted settings are dropped
        // and the call still succeeds.
        if (stored == oxa::result::NotFound) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "There is no profile with name ", AntiBannerTaskName,
                               " in new settings' store. Do nothing.");
            return;
        }
        oxa::CheckResult(stored);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Converted settings set up");
    });
}

} // namespace wz::anti_banner
