#include "services/anti_banner/user_settings/user_settings.h"

#include <algorithm>
#include <utility>

namespace wz::anti_banner {

namespace {

// The element of `range` that `matches`, as a pointer of the range's constness; null when none.
template <class Range, class Matches>
auto FindFirst(Range& range, Matches&& matches) noexcept
{
    const auto found = std::find_if(range.begin(), range.end(), matches);
    return found == range.end() ? nullptr : &*found;
}

bool SameSid(const oxa::bytes_t& left, const oxa::bytes_t& right) noexcept
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end());
}

} // namespace

TaskPerUserSettings* FindUserEntry(TaskSettings& settings, const oxa::bytes_t& user) noexcept
{
    return FindFirst(settings.usersSettings,
                     [&](const TaskPerUserSettings& entry) { return SameSid(entry.user, user); });
}

const TaskPerUserSettings* FindUserEntry(const TaskSettings& settings, const oxa::bytes_t& user) noexcept
{
    return FindFirst(settings.usersSettings,
                     [&](const TaskPerUserSettings& entry) { return SameSid(entry.user, user); });
}

const TaskUserSettings& UserSettingsOf(const TaskSettings& settings, const oxa::bytes_t& user) noexcept
{
    const TaskPerUserSettings* entry = FindUserEntry(settings, user);
    return entry == nullptr ? settings.defaultUserSettings : entry->settings;
}

TaskPerUserSettings& UserEntryFor(TaskSettings& settings, const oxa::bytes_t& user)
{
    if (TaskPerUserSettings* entry = FindUserEntry(settings, user); entry != nullptr) {
        return *entry;
    }
    // The entry is made whole before it joins the list, so a failed copy leaves no half entry.
    TaskPerUserSettings entry{.user = user, .settings = settings.defaultUserSettings};
    settings.usersSettings.push_back(std::move(entry));
    return settings.usersSettings.back();
}

EnabledString16* FindByValue(oxa::types::vector_t<EnabledString16>& list, const oxa::string16_t& value) noexcept
{
    return FindFirst(list, [&](const EnabledString16& entry) { return entry.value == value; });
}

const EnabledString16* FindByValue(const oxa::types::vector_t<EnabledString16>& list,
                                   const oxa::string16_t& value) noexcept
{
    return FindFirst(list, [&](const EnabledString16& entry) { return entry.value == value; });
}

} // namespace wz::anti_banner
