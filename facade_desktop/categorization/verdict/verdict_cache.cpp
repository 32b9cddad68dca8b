#include "facade_desktop/categorization/verdict/verdict_cache.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "internal/oxa/sys_info/sys_info.h"
#include "oxa/objptr.h"
#include "oxa/vector.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace wz::categorization::web_content_categorizer_facade {
namespace {

// The uptime in 100-ns units: the later an entry was used, the greater its stamp.
std::int64_t Now()
{
    std::uint64_t uptime = 0;
    oxa::CheckResult(oxa::sys_info::GetUptime(uptime));
    return static_cast<std::int64_t>(uptime);
}

// Appends the entries of `cached` that `categories` lacks; true when any was appended.
bool AppendMissing(const oxa::types::vector_t<CategoryEntry>& cached, oxa::types::vector_t<CategoryEntry>& categories)
{
    bool appended = false;
    for (const CategoryEntry& entry : cached) {
        if (std::find(categories.begin(), categories.end(), entry) == categories.end()) {
            categories.push_back(entry);
            appended = true;
        }
    }
    return appended;
}

// The trace records are written once the lock is released: the tracer is the host's.
class VerdictCache final : public IVerdictCache
{
public:
    VerdictCache(std::uint32_t capacity, oxa::ITracer* tracer) : m_capacity(capacity), m_tracer(tracer)
    {
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, "Verdict cache created");
    }
    ~VerdictCache() override
    {
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, "Verdict cache destroyed");
    }
    VerdictCache(const VerdictCache&) = delete;
    VerdictCache& operator=(const VerdictCache&) = delete;

    bool Extend(const oxa::string8_t& url, Verdict& verdict) override
    {
        Verdict cached;
        {
            const std::lock_guard lock(m_mutex);
            const auto found = m_entries.find(url);
            if (found == m_entries.end()) {
                return false;
            }
            found->second.stamp = Now();
            cached.conclusiveCategories = found->second.verdict.conclusiveCategories;
            cached.possibleCategories = found->second.verdict.possibleCategories;
        }
        const bool conclusiveAdded = AppendMissing(cached.conclusiveCategories, verdict.conclusiveCategories);
        const bool possibleAdded = AppendMissing(cached.possibleCategories, verdict.possibleCategories);
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, "Verdict extended by cache info. url='", url, "'",
                           ", conclusiveCategoriesAdded=", conclusiveAdded,
                           ", possibleCategoriesAdded=", possibleAdded);
        return conclusiveAdded || possibleAdded;
    }

    void Put(const oxa::string8_t& url, const Verdict& verdict) override
    {
        std::optional<oxa::string8_t> evicted;
        bool added = false;
        {
            const std::lock_guard lock(m_mutex);
            // Room is made before the lookup: a full cache evicts also for a URL it holds, which
            // may be that very URL.
            if (m_entries.size() >= m_capacity) {
                evicted = Evict();
            }
            Entry entry{Now(), verdict};
            const auto found = m_entries.find(url);
            if (found == m_entries.end()) {
                m_entries.emplace(url, std::move(entry));
                added = true;
            } else {
                found->second = std::move(entry);
            }
        }
        if (evicted) {
            oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, "Url removed from the cache. url='", *evicted,
                               "'");
        }
        if (added) {
            oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, "Url added to the cache. url='", url, "'");
        }
    }

private:
    struct Entry
    {
        std::int64_t stamp = 0;
        Verdict verdict;
    };

    // The least recently used URL goes; of equal stamps the first in URL order. Under the lock.
    oxa::string8_t Evict()
    {
        auto oldest = m_entries.begin();
        for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
            if (entry->second.stamp < oldest->second.stamp) {
                oldest = entry;
            }
        }
        auto url = std::move(m_entries.extract(oldest).key());
        return url;
    }

    const std::uint32_t m_capacity;
    const oxa::objptr_t<oxa::ITracer> m_tracer;
    std::mutex m_mutex;
    // Guarded by m_mutex. Ordered as the framework orders 8-bit strings.
    std::map<oxa::string8_t, Entry> m_entries;
};

} // namespace

std::shared_ptr<IVerdictCache> CreateVerdictCache(std::uint32_t capacity, oxa::ITracer* tracer)
{
    oxa::Check(capacity != 0);
    return std::make_shared<VerdictCache>(capacity, tracer);
}

} // namespace wz::categorization::web_content_categorizer_facade
