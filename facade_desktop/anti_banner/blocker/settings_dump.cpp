#include "facade_desktop/anti_banner/blocker/settings_dump.h"

#include "internal/helpers/principal_id/principal_id_converters.h"
#include "oxa/string.h"

namespace wz::anti_banner {
namespace {

using oxa::tracer::RecordStream;

template <class Element, class Write>
void WriteList(RecordStream& record, const oxa::types::vector_t<Element>& list, Write write) noexcept
{
    record << "[";
    const char* separator = "";
    for (const Element& element : list) {
        record << separator;
        write(record, element);
        separator = ", ";
    }
    record << "]";
}

void WriteEntry(RecordStream& record, const EnabledString16& entry) noexcept
{
    record << "{" << "enabled: " << entry.enabled << ", value: " << entry.value << "}";
}

void WriteEntries(RecordStream& record, const oxa::types::vector_t<EnabledString16>& list) noexcept
{
    WriteList(record, list, WriteEntry);
}

void WriteUser(RecordStream& record, const TaskUserSettings& user) noexcept
{
    record << "{" << "\nenabled: " << user.enabled << "\nuseDomainWhiteList: " << user.useDomainWhiteList
           << ", domainWhiteList: ";
    WriteEntries(record, user.domainWhiteList);
    record << "\nusePartnersWhiteList: " << user.usePartnersWhiteList
           << "\nuseRequestUrlMaskBlackList: " << user.useRequestUrlMaskBlackList << ", requestUrlMaskBlackList: ";
    WriteEntries(record, user.requestUrlMaskBlackList);
    record << "\nuseRequestUrlMaskWhiteList: " << user.useRequestUrlMaskWhiteList << ", requestUrlMaskWhiteList: ";
    WriteEntries(record, user.requestUrlMaskWhiteList);
    record << "\n}";
}

void WritePerUser(RecordStream& record, const TaskPerUserSettings& entry) noexcept
{
    oxa::string16_t user;
    // The dump shows what it was given: bytes that are no SID stand as an empty name.
    static_cast<void>(helpers::ConvertSidToString(entry.user, user));
    record << "{" << "\nuserId: " << user << "\nsettings: ";
    WriteUser(record, entry.settings);
    record << "\n}";
}

} // namespace

RecordStream& operator<<(RecordStream& record, SettingsDump dump) noexcept
{
    record << "{" << "\ndefaultUserSettings: ";
    WriteUser(record, dump.settings.defaultUserSettings);
    record << "\nusersSettings: ";
    WriteList(record, dump.settings.usersSettings, WritePerUser);
    return record << "\n}";
}

} // namespace wz::anti_banner
