#include "facade_desktop/common/http_transformer/charset_cache.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/sys_info/sys_info.h"

#include <algorithm>
#include <mutex>

namespace wz::http_transformer {
namespace {

struct ProcessCache
{
    std::mutex lock;
    std::shared_ptr<ICharsetCache> instance;
};

// Made on first use, whichever static initialiser asks first; released when the module is
// unloaded, with the static objects of the module.
ProcessCache& TheProcessCache()
{
    static ProcessCache cache;
    return cache;
}

std::uint64_t Now()
{
    std::uint64_t uptime = 0;
    oxa::CheckResult(oxa::sys_info::GetUptime(uptime));
    return uptime;
}

// A copy on the process heap: the cache outlives any host allocator the text came with.
oxa::string8_t OwnCopy(const oxa::string8_t& text)
{
    return oxa::string8_t(text.view());
}

} // namespace

void CharsetCache::Add(const oxa::string8_t& url, const oxa::string8_t& charset)
{
    auto entries = m_entries.Lock();
    if (const auto found = entries->find(url); found != entries->end()) {
        oxa::string8_t replacement = OwnCopy(charset);
        found->second.time = Now();
        found->second.charset = std::move(replacement);
        return;
    }
    Entry entry{0, OwnCopy(charset)};
    oxa::string8_t key = OwnCopy(url);
    if (entries->size() >= Capacity) {
        const auto oldest = std::ranges::min_element(
            *entries, [](const auto& left, const auto& right) { return left.second.time < right.second.time; });
        entries->erase(oldest);
    }
    entries->emplace(std::move(key), std::move(entry));
}

bool CharsetCache::Get(const oxa::string8_t& url, oxa::string8_t& charset)
{
    auto entries = m_entries.Lock();
    const auto found = entries->find(url);
    if (found == entries->end()) {
        return false;
    }
    found->second.time = Now();
    charset = found->second.charset;
    return true;
}

std::shared_ptr<ICharsetCache> GetCharsetCache()
{
    auto& cache = TheProcessCache();
    const std::lock_guard lock(cache.lock);
    if (!cache.instance) {
        cache.instance = std::make_shared<CharsetCache>();
    }
    return cache.instance;
}

} // namespace wz::http_transformer
