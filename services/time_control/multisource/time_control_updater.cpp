#include "services/time_control/multisource/time_control_updater.h"

#include "internal/oxa/boundary.h"
#include "oxa/objptr.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace wz::services::time_control_internal {

TimeControlUpdater::TimeControlUpdater(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void TimeControlUpdater::Initialize(TimeSources sources, std::shared_ptr<TimeControlCache> cache)
{
    m_sources = std::move(sources);
    m_cache = std::move(cache);
}

bool TimeControlUpdater::Ask(std::uint64_t& time)
{
    const std::lock_guard pass(m_passLock);
    for (const auto& source : m_sources) {
        time = std::numeric_limits<std::uint64_t>::max();
        if (source->GetTime(time)) {
            return true;
        }
    }
    return false;
}

oxa::result_t TimeControlUpdater::Run() noexcept
{
    // A timer may let its reference go when the multisource cancels the pass it is running.
    const oxa::objptr_t<oxa::IRunnable> self(this);
    static_cast<void>(oxa::AtBoundary(Tracer(), [this] {
        std::uint64_t time = std::numeric_limits<std::uint64_t>::max();
        if (Ask(time)) {
            // The subscribers are told with no lock of the updater held.
            m_cache->Set(time);
        }
    }));
    return oxa::result::Ok;
}

} // namespace wz::services::time_control_internal
