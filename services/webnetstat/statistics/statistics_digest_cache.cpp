#include "services/webnetstat/statistics/statistics_digest_cache.h"

#include <algorithm>

namespace webnetstat {

bool StatisticsDigestCache::IsAlreadySent(const RecordDigest& digest) const
{
    const std::lock_guard lock(m_mutex);
    const auto entry =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& kept) { return kept.digest == digest; });
    return entry != m_entries.end() && oxa::platform::SystemTime() < entry->expiry;
}

void StatisticsDigestCache::Add(const RecordDigest& digest)
{
    const std::lock_guard lock(m_mutex);
    const oxa::platform::filetime_t now = oxa::platform::SystemTime();
    std::erase_if(m_entries, [&](const Entry& kept) { return now >= kept.expiry; });
    const bool kept =
        std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) { return entry.digest == digest; });
    if (!kept) {
        m_entries.push_back({digest, now + Lifetime});
    }
}

} // namespace webnetstat
