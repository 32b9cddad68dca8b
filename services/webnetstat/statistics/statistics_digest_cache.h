// A short memory of the statistics records that were sent: the digest of each record, kept for
// 900 seconds from when it was added. Owned by the statistics converter; any thread, each
// operation under the cache's own lock.
#pragma once

#include "internal/helpers/md5/md5.h"
#include "internal/platform/clock.h"

#include <mutex>
#include <vector>

namespace webnetstat {

using RecordDigest = wz::helpers::Md5::Digest;

class StatisticsDigestCache
{
public:
    // How long a digest counts as sent: 900 seconds, in FILETIME ticks.
    static constexpr oxa::platform::filetime_t Lifetime = 9'000'000'000;

    // True while `digest` was added less than Lifetime ago.
    bool IsAlreadySent(const RecordDigest& digest) const;
    // Forgets every expired digest, then keeps `digest` for Lifetime unless it is kept already:
    // adding again does not extend it.
    void Add(const RecordDigest& digest);

private:
    struct Entry
    {
        RecordDigest digest;
        oxa::platform::filetime_t expiry;
    };

    mutable std::mutex m_mutex;
    // In the order they were added; no digest twice.
    std::vector<Entry> m_entries;
};

} // namespace webnetstat
