// Two counters that survive restarts of the host: how many verdicts a feature reached, and how
// many of them were detections. The owner (a statistics component) opens them when it is created,
// which reads them from a named blob of the host's persistent storage through the host's
// serializer, counts into them while it lives, and lets them go with itself: they are written back
// then, and only when they changed. They are written nowhere else.
//
// Record is a described record of two u32 fields, the verdicts first and the detections second.
// Counting and reading come from any thread and hold the counters' lock only for the copy or the
// increments; opening, loading and the final save run while nobody else can reach the owner, and
// call the host without a lock.
#pragma once

#include "internal/helpers/locked_object/locked_object.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "storage/persistent_storage.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace wz::helpers {

// How the trace of a blob that does not open writes the storage's code.
enum class LoadFailureCode : std::uint8_t
{
    // As a signed decimal number.
    Decimal,
    // As "0x" and eight hexadecimal digits.
    Hexadecimal,
};

// What the owner's blob and traces are called.
struct PersistedStatisticsNames
{
    // The blob's key in the persistent storage.
    const char* key;
    // The owner's class, whose LoadPersistentData and SavePersistentData the traces name.
    const char* owner;
    LoadFailureCode loadFailureCode = LoadFailureCode::Decimal;
};

namespace detail {

// Reads `record` (of `descriptor`) from the blob `key`. Answers the storage's failure code, with
// `record` untouched, when the blob does not open; a blob that does not read throws
// oxa::CheckResultFailedException with the serializer's code.
oxa::result_t ReadPersistedRecord(storage::IPersistentStorage& storage, storage::ISerializer& serializer,
                                  const char* key, void* record, const oxa::SerObjDescriptor* descriptor);

// Replaces the blob `key` with one that holds `record` and commits. The first step that fails
// throws oxa::CheckResultFailedException with its code; the old blob may then be gone.
void WritePersistedRecord(storage::IPersistentStorage& storage, storage::ISerializer& serializer, const char* key,
                          const void* record, const oxa::SerObjDescriptor* descriptor);

} // namespace detail

template <oxa::DescribedRecord Record>
class PersistedStatistics
{
    static_assert(std::is_aggregate_v<Record> && sizeof(Record) == 2 * sizeof(std::uint32_t),
                  "two u32 counters: verdicts, then detections");

public:
    // Zero, and nothing to save until Open. The owner's `tracer` outlives the counters.
    PersistedStatistics(oxa::ITracer* tracer, PersistedStatisticsNames names) : m_tracer(tracer), m_names(names)
    {}
    PersistedStatistics(const PersistedStatistics&) = delete;
    PersistedStatistics& operator=(const PersistedStatistics&) = delete;

    // Saves the counters when they changed since LoadPersistentData and the storage and serializer were both
    // found. A failure is traced at level 300 and dropped: the counters of this run are lost.
    ~PersistedStatistics()
    {
        if (!m_storage || !m_serializer) {
            return;
        }
        static_cast<void>(oxa::AtBoundary(m_tracer.Get(), [&] { SavePersistentData(); }));
    }

    // Takes the persistent storage and the serializer from `locator`; a missing one throws
    // oxa::GetInterfaceException.
    void Open(oxa::IServiceLocator* locator)
    {
        auto storage = oxa::GetInterface<storage::IPersistentStorage>(locator);
        m_serializer = oxa::GetInterface<storage::ISerializer>(locator);
        m_storage = std::move(storage);
    }

    // Once, after Open. A missing blob (the first start) is traced at level 500 and leaves the
    // counters at zero; one that does not read throws oxa::CheckResultFailedException and leaves
    // them at zero too.
    void LoadPersistentData()
    {
        Record loaded{};
        const oxa::result_t opened = detail::ReadPersistedRecord(*m_storage, *m_serializer, m_names.key, &loaded,
                                                                 oxa::ser::DescriptorOf<Record>());
        if (oxa::Failed(opened)) {
            if (m_names.loadFailureCode == LoadFailureCode::Hexadecimal) {
                oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Warning,
                                   "LoadPersistentData failed: ", oxa::tracer::Code{opened});
            } else {
                oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Warning, "LoadPersistentData failed: ", opened);
            }
            return;
        }
        const auto& [verdicts, detections] = loaded;
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, m_names.owner, "::LoadPersistentData",
                           " loaded data:", " checked = ", verdicts, ", detected = ", detections);
        m_persisted = loaded;
        *m_live.Lock() = loaded;
    }

    // One verdict more, and one detection more when `detected`. The counters wrap at 2^32.
    void CountVerdict(bool detected)
    {
        const auto live = m_live.Lock();
        auto& [verdicts, detections] = *live;
        ++verdicts;
        if (detected) {
            ++detections;
        }
    }

    // What another counter counted, added to both: the counters wrap at 2^32.
    void Add(const Record& counted)
    {
        const auto& [moreVerdicts, moreDetections] = counted;
        const auto live = m_live.Lock();
        auto& [verdicts, detections] = *live;
        verdicts += moreVerdicts;
        detections += moreDetections;
    }

    Record Read()
    {
        return *m_live.Lock();
    }

private:
    void SavePersistentData()
    {
        const Record current = Read();
        const auto& [verdicts, detections] = current;
        const auto& [persistedVerdicts, persistedDetections] = m_persisted;
        if (verdicts == persistedVerdicts && detections == persistedDetections) {
            oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, m_names.owner, "::SavePersistentData",
                               " saving data: statistics not changed");
            return;
        }
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, m_names.owner, "::SavePersistentData",
                           " saving data:", " checked = ", verdicts, ", detected = ", detections, "...");
        detail::WritePersistedRecord(*m_storage, *m_serializer, m_names.key, &current,
                                     oxa::ser::DescriptorOf<Record>());
    }

    const oxa::objptr_t<oxa::ITracer> m_tracer;
    const PersistedStatisticsNames m_names;
    oxa::objptr_t<storage::IPersistentStorage> m_storage;
    oxa::objptr_t<storage::ISerializer> m_serializer;
    // What the blob held at LoadPersistentData: zero when nothing was read.
    Record m_persisted{};
    LockedObject<Record> m_live{};
};

} // namespace wz::helpers
