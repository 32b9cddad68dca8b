/*
 * Works on a single number, the system's bias in minutes, which it takes from the bias getter and
 * either compares with the stored value or stores. The converter reads the same stored value, so a
 * save here also changes its later conversions.
 */
#include "services/time_control/local_time_zone_manager.h"

#include "internal/helpers/storage/stored_value.h"
#include "internal/oxa/boundary.h"
#include "oxa/result.h"

#include <utility>

namespace wz::time_control {

using services::time_control_internal::LocalTimeZoneBiasName;

LocalTimeZoneManager::LocalTimeZoneManager(
    oxa::IServiceLocator* locator, oxa::objptr_t<storage::IPersistentStorage> storage,
    std::shared_ptr<services::time_control_internal::ILocalTimeZoneApiGetter> biasGetter)
    : ObjectRootEx(locator), m_storage(std::move(storage)), m_biasGetter(std::move(biasGetter))
{}

oxa::result_t LocalTimeZoneManager::IsTimeZoneChanged() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Only the offsets are compared: two zones with the same bias are not told apart, while a
        // daylight-saving change from -60 to -120 is a difference.
        const std::int32_t current = m_biasGetter->GetBias();
        const std::int32_t stored = oxa::wrappers::ReadInt32(*m_storage, LocalTimeZoneBiasName);
        return current != stored ? oxa::result::False : oxa::result::Ok;
    });
}

oxa::result_t LocalTimeZoneManager::SaveCurrentTimeZone() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // The bias is obtained before the write starts, so a getter that throws leaves the stored
        // value as it was. The commit follows the write so that it covers the new value.
        oxa::wrappers::WriteInt32(*m_storage, LocalTimeZoneBiasName, m_biasGetter->GetBias());
        oxa::wrappers::CommitStorage(*m_storage);
    });
}

} // namespace wz::time_control
