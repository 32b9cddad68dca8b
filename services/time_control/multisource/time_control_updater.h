// The update task of one multisource, which the host's timer runs: a pass asks the sources in
// order and stores the first time one of them gives in the shared cache. A pass that finds none
// leaves the cache as it was; an exception in a pass is traced at level 300 and ends the pass.
//
// A component object (made with the locator's allocator, counted as a module object) that holds
// the sources and the cache itself, so that a pass the timer has begun can finish after the
// multisource is gone. Passes run on the timer's threads; the sources are asked by one pass at a
// time.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/runnable.h"
#include "services/time_control/multisource/time_control_cache.h"
#include "services/time_control/sources/time_source.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace wz::services::time_control_internal {

class TimeControlUpdater : public oxa::IRunnable,
                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<oxa::IRunnable>;

    // Takes the allocator, the tracer and the locator from `locator`.
    explicit TimeControlUpdater(oxa::IServiceLocator* locator);

    // Once, right after the creation: the sources in the order they are asked, and the cache.
    void Initialize(TimeSources sources, std::shared_ptr<TimeControlCache> cache);

    // Slot 3: one pass. Never fails: what a pass meets is traced, not answered.
    oxa::result_t Run() noexcept override;

private:
    // The first time a source gives, in list order.
    bool Ask(std::uint64_t& time);

    // Held while the sources are asked, whatever threads the timer runs passes on: a source is
    // asked by one thread at a time.
    std::mutex m_passLock;
    TimeSources m_sources;
    std::shared_ptr<TimeControlCache> m_cache;
};

} // namespace wz::services::time_control_internal
