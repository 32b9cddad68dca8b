// The host's two settings stores that an upgrade moves settings between, each filled and read by
// whoever drives the upgrade (a test): the old store keeps drovan structures by profile name, the
// new store keeps described records by profile name, for the profiles it has.
//
// The old store keeps its own copy of each structure, made by the drovan root, and hands out
// another copy for the caller to free through the root; it frees its copies when it goes, so a
// DrovanHost must outlive it. The new store keeps a copy of each record it is given, made with the
// holder's allocator. Each can be told to answer a code instead. Host objects: they never delete
// themselves. Any thread.
#pragma once

#include "app_core/facade/settings_upgrade.h"
#include "drovan/serializable.h"
#include "host/host_object.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "oxa/string.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace wz::host {

class DrovanSettingsStore final : public HostObject<app_core::facade::upgrade::IDrovanSettingsStorage>
{
public:
    DrovanSettingsStore() = default;
    ~DrovanSettingsStore();
    DrovanSettingsStore(const DrovanSettingsStore&) = delete;
    DrovanSettingsStore& operator=(const DrovanSettingsStore&) = delete;

    // A copy of `settings` becomes the settings of `profile`. A copy that the root cannot make
    // throws std::runtime_error and leaves the profile as it was.
    void SetProfile(const std::string& profile, const ::drovan::cSerializable& settings);
    // GetProfileSettings answers `code` from now on; 0 makes it work again.
    void Fail(oxa::result_t code);

    oxa::result_t Reserved3() noexcept override;
    oxa::result_t Reserved4() noexcept override;
    oxa::result_t Reserved5() noexcept override;
    oxa::result_t GetProfileSettings(const oxa::string8_t& profile,
                                     ::drovan::cSerializable** settings) noexcept override;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, ::drovan::cSerializable*, std::less<>> m_profiles;
    oxa::result_t m_failure = oxa::result::Ok;
};

class SettingsStore final : public HostObject<app_core::facade::upgrade::ISettingsStorage>
{
public:
    // The store has a profile called `profile`, with no settings yet.
    void AddProfile(const std::string& profile);
    // A copy of the settings of `profile`; an empty holder when it has none. An unknown profile
    // throws std::invalid_argument.
    oxa::SerObjHolder Settings(const std::string& profile) const;
    // How many times settings were stored, in any profile.
    std::size_t Writes() const;
    // SetProfileSettings answers `code` from now on and stores nothing; 0 makes it work again.
    void Fail(oxa::result_t code);

    oxa::result_t Reserved3() noexcept override;
    oxa::result_t Reserved4() noexcept override;
    oxa::result_t Reserved5() noexcept override;
    oxa::result_t Reserved6() noexcept override;
    oxa::result_t SetProfileSettings(const oxa::string8_t& profile,
                                     const oxa::SerObjHolder* settings) noexcept override;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, oxa::SerObjHolder, std::less<>> m_profiles;
    std::size_t m_writes = 0;
    oxa::result_t m_failure = oxa::result::Ok;
};

} // namespace wz::host
