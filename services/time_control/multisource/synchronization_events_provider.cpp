/*
 * Keeps a list of sinks under a mutex and calls them from a copy taken under it. A sink is
 * identified by its pointer, and a refused call throws before the list is changed.
 */
#include "services/time_control/multisource/synchronization_events_provider.h"

#include "internal/oxa/exception.h"
#include "oxa/result.h"

#include <algorithm>
#include <source_location>

namespace wz::services::time_control_internal {

namespace {

using wz::time_control::ITimeSynchronizationEvents;

// The default argument is evaluated at the call, so the exception carries the location in
// Subscribe or Unsubscribe.
[[noreturn]] void ThrowInvalidSink(std::source_location where = std::source_location::current())
{
    throw oxa::ResultCodeException(oxa::SourceLocation::From(where), oxa::result::InvalidArgument, {});
}

} // namespace

void SynchronizationEventsProvider::FireTimeSynchronized()
{
    // The copy holds its own references, so a sink unsubscribed meanwhile stays alive until the
    // round ends and may still get this one call.
    decltype(m_sinks) sinks;
    {
        const std::lock_guard lock(m_mutex);
        sinks = m_sinks;
    }
    for (const auto& sink : sinks) {
        // The result is dropped so that a sink reporting failure does not keep the later ones from
        // being told.
        static_cast<void>(sink->OnTimeSynchronized());
    }
}

void SynchronizationEventsProvider::Subscribe(ITimeSynchronizationEvents* sink)
{
    const std::lock_guard lock(m_mutex);
    const bool subscribed =
        std::any_of(m_sinks.begin(), m_sinks.end(), [sink](const auto& held) { return held.Get() == sink; });
    // A null sink is refused with the same error as a duplicate, so the list holds no null and
    // firing needs no check.
    if (sink == nullptr || subscribed) {
        ThrowInvalidSink();
    }
    m_sinks.emplace_back(sink);
}

void SynchronizationEventsProvider::Unsubscribe(ITimeSynchronizationEvents* sink)
{
    // The last reference may go with the sink, and its destructor is the host's code: declared
    // before the lock, it is released after the lock is.
    oxa::objptr_t<ITimeSynchronizationEvents> leaving;
    const std::lock_guard lock(m_mutex);
    const auto held =
        std::find_if(m_sinks.begin(), m_sinks.end(), [sink](const auto& candidate) { return candidate.Get() == sink; });
    if (held == m_sinks.end()) {
        ThrowInvalidSink();
    }
    leaving = std::move(*held);
    m_sinks.erase(held);
}

} // namespace wz::services::time_control_internal
