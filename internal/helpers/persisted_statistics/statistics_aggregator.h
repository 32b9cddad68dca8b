// The statistics component of a feature (anti-malware's, anti-phishing's): the feature's detection
// events, the control through which a publisher has it subscribe itself, and the provider of its
// counters, which PersistedStatistics keeps across restarts. It reads the counters once, when it
// is created, and writes them once, when it goes, and only when they changed.
//
// `Traits` names the feature's `IDetectionEvents`, its `IDetectionEventsControl` (Subscribe and
// Unsubscribe of an `ISubscription`, whose own Subscribe and Unsubscribe take the events), its
// `IStatisticsProvider` (GetStatistics(Record*)), the counters' described `Record`, the `Names`
// of their blob and traces, and what an `UnreadableBlob` does to the creation. The feature derives
// its component from this one and counts its events into Counters().
//
// Verdicts and reads come from any thread at once.
#pragma once

#include "internal/helpers/persisted_statistics/persisted_statistics.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/result.h"

#include <cstdint>

namespace wz::helpers {

// What a stored blob that cannot be read does to the component's creation.
enum class UnreadableBlob : std::uint8_t
{
    // Traced; counting starts from zero, which beats having no counters at all.
    CountFromZero,
    // The creation fails with the serializer's code rather than start the counters over.
    FailCreation,
};

template <class Traits>
class StatisticsAggregator : public Traits::IDetectionEvents,
                             public Traits::IDetectionEventsControl,
                             public Traits::IStatisticsProvider,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<typename Traits::IDetectionEvents, typename Traits::IDetectionEventsControl,
                                          typename Traits::IStatisticsProvider>;
    using Record = typename Traits::Record;
    using ISubscription = typename Traits::ISubscription;

    explicit StatisticsAggregator(oxa::IServiceLocator* locator)
        : ObjectRootEx(locator), m_statistics(Tracer(), Traits::Names)
    {}

    // Takes the persistent storage and the serializer (a missing one fails the creation with its
    // code) and loads the counters; a blob that cannot be read is as Traits::OnUnreadableBlob says.
    oxa::result_t FinalConstruct() noexcept
    {
        return oxa::AtBoundary(Tracer(), [&] {
            m_statistics.Open(Locator());
            if constexpr (Traits::OnUnreadableBlob == UnreadableBlob::CountFromZero) {
                static_cast<void>(oxa::AtBoundary(Tracer(), [&] { m_statistics.LoadPersistentData(); }));
            } else {
                m_statistics.LoadPersistentData();
            }
        });
    }

    // Subscribes (unsubscribes) this component's events to `subscription`.
    oxa::result_t Subscribe(ISubscription* subscription) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(subscription != nullptr);
            oxa::CheckResult(subscription->Subscribe(this));
        });
    }

    oxa::result_t Unsubscribe(ISubscription* subscription) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(subscription != nullptr);
            oxa::CheckResult(subscription->Unsubscribe(this));
        });
    }

    oxa::result_t GetStatistics(Record* statistics) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(statistics != nullptr);
            *statistics = m_statistics.Read();
        });
    }

protected:
    PersistedStatistics<Record>& Counters() noexcept
    {
        return m_statistics;
    }

private:
    PersistedStatistics<Record> m_statistics;
};

} // namespace wz::helpers
