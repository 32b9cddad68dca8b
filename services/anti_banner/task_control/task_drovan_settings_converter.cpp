#include "services/anti_banner/task_control/task_drovan_settings_converter.h"

#include "internal/helpers/drovan/drovan_strings.h"
#include "internal/helpers/principal_id/principal_id_converters.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

namespace wz::anti_banner {
namespace {

using helpers::drovan::FromDrovanFlag;
using helpers::drovan::ToDrovanFlag;

EnabledString16 FromDrovanEntry(const ::drovan::cDrEnabledString16& entry)
{
    return {.value = helpers::drovan::ToOxaString(entry.value), .enabled = FromDrovanFlag(entry.enabled)};
}

void ToDrovanEntry(::drovan::cDrEnabledString16& element, const EnabledString16& entry)
{
    element.enabled = ToDrovanFlag(entry.enabled);
    element.value = helpers::drovan::ToDrovanString(entry.value);
}

// The lists' entries are appended to those that `target` holds.
void ReadUser(const ::drovan::cDrAntiBannerTaskUserSettings& source, TaskUserSettings& target)
{
    target.enabled = FromDrovanFlag(source.enabled);
    target.useDomainWhiteList = FromDrovanFlag(source.useDomainWhiteList);
    helpers::drovan::AppendFromDrovanList(target.domainWhiteList, source.domainWhiteList, FromDrovanEntry);
    target.usePartnersWhiteList = FromDrovanFlag(source.usePartnersWhiteList);
    target.useRequestUrlMaskWhiteList = FromDrovanFlag(source.useRequestUrlMaskWhiteList);
    helpers::drovan::AppendFromDrovanList(target.requestUrlMaskWhiteList, source.requestUrlMaskWhiteList,
                                          FromDrovanEntry);
    target.useRequestUrlMaskBlackList = FromDrovanFlag(source.useRequestUrlMaskBlackList);
    helpers::drovan::AppendFromDrovanList(target.requestUrlMaskBlackList, source.requestUrlMaskBlackList,
                                          FromDrovanEntry);
}

// The same the other way.
void WriteUser(const TaskUserSettings& source, ::drovan::cDrAntiBannerTaskUserSettings& target)
{
    target.enabled = ToDrovanFlag(source.enabled);
    target.useDomainWhiteList = ToDrovanFlag(source.useDomainWhiteList);
    helpers::drovan::AppendToDrovanList(target.domainWhiteList, source.domainWhiteList, ToDrovanEntry);
    target.usePartnersWhiteList = ToDrovanFlag(source.usePartnersWhiteList);
    target.useRequestUrlMaskWhiteList = ToDrovanFlag(source.useRequestUrlMaskWhiteList);
    helpers::drovan::AppendToDrovanList(target.requestUrlMaskWhiteList, source.requestUrlMaskWhiteList, ToDrovanEntry);
    target.useRequestUrlMaskBlackList = ToDrovanFlag(source.useRequestUrlMaskBlackList);
    helpers::drovan::AppendToDrovanList(target.requestUrlMaskBlackList, source.requestUrlMaskBlackList, ToDrovanEntry);
}

TaskPerUserSettings FromDrovanUser(const ::drovan::cDrAntiBannerTaskUserSettings& user)
{
    TaskPerUserSettings entry;
    entry.user = helpers::ConvertStringToSid(helpers::drovan::ToOxaString(user.user));
    ReadUser(user, entry.settings);
    return entry;
}

void ToDrovanUser(::drovan::cDrAntiBannerTaskUserSettings& element, const TaskPerUserSettings& entry)
{
    element.user = helpers::drovan::ToDrovanStringA(helpers::text::ToUtf8(helpers::ConvertSidToString(entry.user)));
    WriteUser(entry.settings, element);
}

} // namespace

TaskDrovanSettingsConverter::TaskDrovanSettingsConverter(oxa::IServiceLocator* locator)
    : DrovanSettingsConverter(locator)
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                       "wz::anti_banner::TaskDrovanSettingsConverter::TaskDrovanSettingsConverter");
}

void TaskDrovanSettingsConverter::Read(const ::drovan::cDrAntiBannerTaskSettings& drovan, TaskSettings& settings) const
{
    ReadUser(drovan.defaultUserSettings, settings.defaultUserSettings);
    settings.usersSettings.clear();
    helpers::drovan::AppendFromDrovanList(settings.usersSettings, drovan.usersSettings, FromDrovanUser);
}

void TaskDrovanSettingsConverter::Write(const TaskSettings& settings, ::drovan::cDrAntiBannerTaskSettings& drovan) const
{
    WriteUser(settings.defaultUserSettings, drovan.defaultUserSettings);
    helpers::drovan::AssignToDrovanList(drovan.usersSettings, settings.usersSettings, ToDrovanUser);
}

} // namespace wz::anti_banner
