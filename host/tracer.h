// The host's tracer. Levels up to a threshold are on (all of them at first); a record asked for
// at a level above it answers 1, no record. Growth always moves the record, so that a caller that
// keeps a stale pointer shows, and can be told to fail. Each committed record is kept in memory,
// or written to a stream as one line: the level, a TAB and the text, with line breaks in the text
// written as "\n" and "\r"; or both. Any thread may call it; the stream is written under its lock,
// and a record asked for at a level that is off takes no lock.
#pragma once

#include "host/host_object.h"
#include "oxa/tracer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace wz::host {

struct TraceRecord
{
    std::uint32_t level;
    std::string text;

    friend bool operator==(const TraceRecord&, const TraceRecord&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const TraceRecord& record)
    {
        return stream << record.level << " \"" << record.text << '"';
    }
};

class Tracer final : public HostObject<oxa::ITracer>
{
public:
    enum class Keep : std::uint8_t
    {
        No,
        Records,
    };

    // Keeps the records in memory.
    Tracer() = default;
    // Writes the records to `lines`, which must outlive the tracer, and keeps them when told to.
    explicit Tracer(std::ostream& lines, Keep keep = Keep::No);
    ~Tracer();

    oxa::result_t GetRecord(std::uint32_t level, char** buffer, std::uint32_t size) noexcept override;
    oxa::result_t Commit(char* buffer, std::uint32_t length) noexcept override;

    // Levels above `level` are off from now on; 0 turns every level off.
    void TraceUpTo(std::uint32_t level);
    void RefuseGrowth(bool refuse);

    // The records kept, in the order of their commits.
    std::vector<TraceRecord> Records() const;
    // Records asked for and not committed yet.
    std::size_t OpenRecords() const;
    // GetRecord calls for a new record, whether the level was on or not.
    std::uint32_t RecordRequests() const;
    // The sizes that growth requests asked for, in order.
    std::vector<std::uint32_t> GrowthRequests() const;
    // Growth requests and commits for buffers that are no open record, and commits longer than
    // their record.
    std::uint32_t Faults() const;

private:
    struct OpenRecord
    {
        std::uint32_t level;
        std::uint32_t size;
        std::unique_ptr<char[]> block;
    };

    oxa::result_t Grow(char** buffer, std::uint32_t size);

    mutable std::mutex m_mutex;
    std::ostream* m_lines = nullptr;
    bool m_keep = true;
    std::map<char*, OpenRecord> m_open;
    std::vector<TraceRecord> m_records;
    std::vector<std::uint32_t> m_growthRequests;
    std::atomic<std::uint32_t> m_highestLevel{UINT32_MAX};
    std::atomic<std::uint32_t> m_recordRequests{0};
    std::uint32_t m_faults = 0;
    bool m_refuseGrowth = false;
};

} // namespace wz::host
