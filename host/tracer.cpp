#include "host/tracer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

namespace wz::host {
namespace {

// One record, one line, whatever the text holds.
void WriteLine(std::ostream& lines, std::uint32_t level, std::string_view text)
{
    lines << level << '\t';
    for (const char character : text) {
        if (character == '\n') {
            lines << "\\n";
        } else if (character == '\r') {
            lines << "\\r";
        } else {
            lines << character;
        }
    }
    lines << '\n';
}

} // namespace

Tracer::Tracer(std::ostream& lines, Keep keep) : m_lines(&lines), m_keep(keep == Keep::Records)
{}

Tracer::~Tracer() = default;

oxa::result_t Tracer::GetRecord(std::uint32_t level, char** buffer, std::uint32_t size) noexcept
{
    if (buffer == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (level != oxa::trace_level::Grow) {
        m_recordRequests.fetch_add(1, std::memory_order_relaxed);
        if (level > m_highestLevel.load(std::memory_order_relaxed)) {
            return oxa::result::False;
        }
    }
    const std::lock_guard lock(m_mutex);
    try {
        if (level == oxa::trace_level::Grow) {
            return Grow(buffer, size);
        }
        OpenRecord record{level, size, std::make_unique<char[]>(size)};
        char* block = record.block.get();
        m_open.emplace(block, std::move(record));
        *buffer = block;
        return oxa::result::Ok;
    } catch (const std::bad_alloc&) {
        return oxa::result::OutOfMemory;
    }
}

oxa::result_t Tracer::Grow(char** buffer, std::uint32_t size)
{
    m_growthRequests.push_back(size);
    const auto found = m_open.find(*buffer);
    if (found == m_open.end()) {
        ++m_faults;
        return oxa::result::InvalidArgument;
    }
    if (m_refuseGrowth) {
        return oxa::result::OutOfMemory;
    }
    OpenRecord grown{found->second.level, size, std::make_unique<char[]>(size)};
    std::memcpy(grown.block.get(), found->second.block.get(), std::min(size, found->second.size));
    m_open.erase(found);
    char* moved = grown.block.get();
    m_open.emplace(moved, std::move(grown));
    *buffer = moved;
    return oxa::result::Ok;
}

oxa::result_t Tracer::Commit(char* buffer, std::uint32_t length) noexcept
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_open.find(buffer);
    if (found == m_open.end() || length > found->second.size) {
        ++m_faults;
        return oxa::result::InvalidArgument;
    }
    // The record is handed over whatever becomes of it here.
    const OpenRecord record = std::move(found->second);
    m_open.erase(found);
    const std::string_view text(record.block.get(), length);
    try {
        if (m_lines != nullptr) {
            WriteLine(*m_lines, record.level, text);
        }
        if (m_keep) {
            m_records.push_back({record.level, std::string(text)});
        }
    } catch (const std::exception&) {
        return oxa::result::OutOfMemory;
    }
    return oxa::result::Ok;
}

void Tracer::TraceUpTo(std::uint32_t level)
{
    m_highestLevel.store(level, std::memory_order_relaxed);
}

void Tracer::RefuseGrowth(bool refuse)
{
    const std::lock_guard lock(m_mutex);
    m_refuseGrowth = refuse;
}

std::vector<TraceRecord> Tracer::Records() const
{
    const std::lock_guard lock(m_mutex);
    return m_records;
}

std::size_t Tracer::OpenRecords() const
{
    const std::lock_guard lock(m_mutex);
    return m_open.size();
}

std::uint32_t Tracer::RecordRequests() const
{
    const std::lock_guard lock(m_mutex);
    return m_recordRequests;
}

std::vector<std::uint32_t> Tracer::GrowthRequests() const
{
    const std::lock_guard lock(m_mutex);
    return m_growthRequests;
}

std::uint32_t Tracer::Faults() const
{
    const std::lock_guard lock(m_mutex);
    return m_faults;
}

} // namespace wz::host
