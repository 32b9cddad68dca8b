/*
 * Keeps upgrade settings by profile name in two maps, each behind a mutex: one of raw drovan
 * pointers, one of record holders. Drovan structures go in and come out as copies made by the
 * drovan root, so no caller ever shares an object with the map. A failure code that was set is
 * looked at before the profile is looked up.
 */
#include "host/settings_stores.h"

#include "drovan/types.h"
#include "host/drovan_root.h"
#include "internal/oxa/boundary.h"

#include <stdexcept>
#include <utility>

namespace wz::host {

DrovanSettingsStore::~DrovanSettingsStore()
{
    // The map holds raw pointers, so nothing else frees the copies. No lock is taken, so no other
    // thread may still be in a call.
    for (auto& [profile, settings] : m_profiles) {
        DrovanRoot::Instance().FreeObject(settings);
    }
}

void DrovanSettingsStore::SetProfile(const std::string& profile, const ::drovan::cSerializable& settings)
{
    ::drovan::cSerializable* copy = nullptr;
    if (const ::drovan::error_t code = DrovanRoot::Instance().CopyObject(&copy, &settings); ::drovan::Failed(code)) {
        throw std::runtime_error("the drovan root could not copy the settings of " + profile);
    }
    ::drovan::cSerializable* replaced = nullptr;
    {
        // The copy is made before the lock, so a failed copy never touches the map. try_emplace
        // leaves an existing entry alone: a second SetProfile for "a" gets `added` as false, and
        // the exchange swaps the pointers.
        const std::lock_guard lock(m_mutex);
        const auto [place, added] = m_profiles.try_emplace(profile, copy);
        if (!added) {
            replaced = std::exchange(place->second, copy);
        }
    }
    // Readers copy under the lock and the entry already points to the new copy, so none can still
    // be reading the replaced one.
    if (replaced != nullptr) {
        DrovanRoot::Instance().FreeObject(replaced);
    }
}

void DrovanSettingsStore::Fail(oxa::result_t code)
{
    const std::lock_guard lock(m_mutex);
    m_failure = code;
}

oxa::result_t DrovanSettingsStore::Reserved3() noexcept
{
    return oxa::result::NotImplemented;
}

oxa::result_t DrovanSettingsStore::Reserved4() noexcept
{
    return oxa::result::NotImplemented;
}

oxa::result_t DrovanSettingsStore::Reserved5() noexcept
{
    return oxa::result::NotImplemented;
}

oxa::result_t DrovanSettingsStore::GetProfileSettings(const oxa::string8_t& profile,
                                                      ::drovan::cSerializable** settings) noexcept
{
    if (settings == nullptr) {
        return oxa::result::InvalidArgument;
    }
    *settings = nullptr;
    const std::lock_guard lock(m_mutex);
    // A set failure wins even over an unknown profile.
    if (oxa::Failed(m_failure)) {
        return m_failure;
    }
    const auto found = m_profiles.find(profile.view());
    if (found == m_profiles.end()) {
        return oxa::result::NotFound;
    }
    ::drovan::cSerializable* copy = nullptr;
    // Copied under the lock, so that SetProfile cannot free the stored structure meanwhile.
    if (const ::drovan::error_t code = DrovanRoot::Instance().CopyObject(&copy, found->second);
        ::drovan::Failed(code)) {
        return code;
    }
    *settings = copy;
    return oxa::result::Ok;
}

void SettingsStore::AddProfile(const std::string& profile)
{
    const std::lock_guard lock(m_mutex);
    // A profile that is there already keeps its settings.
    m_profiles.try_emplace(profile);
}

oxa::SerObjHolder SettingsStore::Settings(const std::string& profile) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_profiles.find(profile);
    if (found == m_profiles.end()) {
        throw std::invalid_argument("no profile " + profile);
    }
    oxa::SerObjHolder copy;
    copy.Assign(found->second);
    return copy;
}

std::size_t SettingsStore::Writes() const
{
    const std::lock_guard lock(m_mutex);
    return m_writes;
}

void SettingsStore::Fail(oxa::result_t code)
{
    const std::lock_guard lock(m_mutex);
    m_failure = code;
}

oxa::result_t SettingsStore::Reserved3() noexcept
{
    return oxa::result::NotImplemented;
}

oxa::result_t SettingsStore::Reserved4() noexcept
{
    return oxa::result::NotImplemented;
}

oxa::result_t SettingsStore::Reserved5() noexcept
{
    return oxa::result::NotImplemented;
}

oxa::result_t SettingsStore::Reserved6() noexcept
{
    return oxa::result::NotImplemented;
}

oxa::result_t SettingsStore::SetProfileSettings(const oxa::string8_t& profile,
                                                const oxa::SerObjHolder* settings) noexcept
{
    // An empty holder is refused, so a profile cannot be emptied through this call.
    if (settings == nullptr || settings->Object() == nullptr) {
        return oxa::result::InvalidArgument;
    }
    // The method is noexcept, so an exception from inside has to become a code here.
    return oxa::AtBoundarySilently([&] {
        const std::lock_guard lock(m_mutex);
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        const auto found = m_profiles.find(profile.view());
        if (found == m_profiles.end()) {
            return oxa::result::NotFound;
        }
        found->second.Assign(*settings);
        // Counted after the assignment: two stores to a known profile and one to an unknown one
        // make 2.
        ++m_writes;
        return oxa::result::Ok;
    });
}

} // namespace wz::host
