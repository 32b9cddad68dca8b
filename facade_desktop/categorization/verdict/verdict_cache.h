// The latest categories of up to `capacity` URLs, with which the facade completes later verdicts
// of the same URL: a page's categories thus reach lookups of its URL alone. Keys are compared as
// given (the caller normalizes them). The least recently put or extended URL goes first; entries
// never expire. Any thread; the caller handles the exceptions of allocation and of the uptime.
#pragma once

#include "oxa/string.h"
#include "oxa/tracer.h"
#include "wz/categorization/facade.h"

#include <cstdint>
#include <memory>

namespace wz::categorization::web_content_categorizer_facade {

// What the facade keeps.
inline constexpr std::uint32_t FacadeVerdictCacheCapacity = 100;

class IVerdictCache
{
public:
    IVerdictCache() = default;
    IVerdictCache(const IVerdictCache&) = delete;
    IVerdictCache& operator=(const IVerdictCache&) = delete;
    virtual ~IVerdictCache() = default;

    // Appends to `verdict`'s category lists the cached entries they lack; true when any was
    // appended. A hit renews the URL's place whether or not it adds anything.
    virtual bool Extend(const oxa::string8_t& url, Verdict& verdict) = 0;
    // Replaces what the cache holds for `url`, evicting the oldest URL first when full.
    virtual void Put(const oxa::string8_t& url, const Verdict& verdict) = 0;
};

// `capacity` is at least 1; `tracer` is kept for the cache's life.
std::shared_ptr<IVerdictCache> CreateVerdictCache(std::uint32_t capacity, oxa::ITracer* tracer);

} // namespace wz::categorization::web_content_categorizer_facade
