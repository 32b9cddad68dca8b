// The charsets of pages, by page URL, learnt from responses, so that a form posted from a page
// without a charset of its own can be read in the page's charset. One instance serves the whole
// process (GetCharsetCache); it lives until the module is unloaded and the last holder lets go.
// Any thread: every call is serialized by the cache's lock.
#pragma once

#include "internal/helpers/locked_object/locked_object.h"
#include "oxa/string.h"

#include <cstdint>
#include <map>
#include <memory>

namespace wz::http_transformer {

class ICharsetCache
{
public:
    ICharsetCache() = default;
    ICharsetCache(const ICharsetCache&) = delete;
    ICharsetCache& operator=(const ICharsetCache&) = delete;
    virtual ~ICharsetCache() = default;

    // Records `charset` for `url`, or replaces the one recorded.
    virtual void Add(const oxa::string8_t& url, const oxa::string8_t& charset) = 0;
    // True, with the charset recorded for `url` in `charset`; false, `charset` untouched, when
    // none is.
    virtual bool Get(const oxa::string8_t& url, oxa::string8_t& charset) = 0;
};

// At most Capacity URLs, compared byte for byte. A new URL enters with time 0; a later Add or Get
// of it sets its time to the uptime. When full, a new URL displaces the entry with the smallest
// time, the first in key order among equals: URLs that were never looked up or refreshed go
// before those that were. Entries live on the process heap, not the host's.
class CharsetCache final : public ICharsetCache
{
public:
    static constexpr std::uint32_t Capacity = 100;

    CharsetCache() = default;

    void Add(const oxa::string8_t& url, const oxa::string8_t& charset) override;
    bool Get(const oxa::string8_t& url, oxa::string8_t& charset) override;

private:
    struct Entry
    {
        std::uint64_t time = 0;
        oxa::string8_t charset;
    };

    helpers::LockedObject<std::map<oxa::string8_t, Entry>> m_entries;
};

// The process-wide cache, made on the first call.
std::shared_ptr<ICharsetCache> GetCharsetCache();

} // namespace wz::http_transformer
