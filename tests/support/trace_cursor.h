// Reads what a host tracer keeps, step by step: each Take answers the records committed since the
// one before, so that a test sees what each of its steps traced. One thread; the tracer must
// outlive the cursor.
#pragma once

#include "host/tracer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace wz::test {

class TraceCursor
{
public:
    explicit TraceCursor(const host::Tracer& tracer) : m_tracer(tracer)
    {}

    // The new records at `levels` (all when none is named), without those whose text starts with
    // `leftOut` (none left out when it is empty).
    std::vector<host::TraceRecord> Take(const std::vector<std::uint32_t>& levels = {}, std::string_view leftOut = {})
    {
        const auto records = m_tracer.Records();
        std::vector<host::TraceRecord> taken;
        for (auto record = records.begin() + static_cast<std::ptrdiff_t>(m_taken); record != records.end(); ++record) {
            const bool wanted =
                levels.empty() || std::find(levels.begin(), levels.end(), record->level) != levels.end();
            if (wanted && (leftOut.empty() || !record->text.starts_with(leftOut))) {
                taken.push_back(*record);
            }
        }
        m_taken = records.size();
        return taken;
    }

private:
    const host::Tracer& m_tracer;
    std::size_t m_taken = 0;
};

} // namespace wz::test
