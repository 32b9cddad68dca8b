// The URLs that a feature used last, each with a value of its own: at most `capacity` of them,
// the least recently used going first when a new one comes. A URL is its bytes, compared exactly:
// the list folds no case and normalizes nothing. Looking a URL up makes it the most recently
// used, as adding it does. The list lives in memory only, as long as its owner.
//
// Any thread: every operation holds the list's lock for its whole run, since a lookup reorders
// the list too. Value is copied in before the lock is taken and out under it.
#pragma once

#include "internal/helpers/recent_url_list/murmur_hash2.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/string.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace wz::helpers {

template <class Value>
class RecentUrlList
{
    static_assert(std::is_nothrow_move_assignable_v<Value>, "a listed URL's value is replaced whole or not at all");

public:
    explicit RecentUrlList(std::uint32_t capacity) : m_capacity(capacity)
    {
        // One more than the capacity: an addition maps its URL before it evicts, and never rehashes.
        m_index.reserve(std::size_t{capacity} + 1);
    }
    RecentUrlList(const RecentUrlList&) = delete;
    RecentUrlList& operator=(const RecentUrlList&) = delete;
    ~RecentUrlList() = default;

    // The value of `url`, which becomes the most recently used; empty when the list lacks it.
    std::optional<Value> Find(std::string_view url)
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_index.find(url);
        if (found == m_index.end()) {
            return std::nullopt;
        }
        m_entries.splice(m_entries.begin(), m_entries, found->second);
        return found->second->value;
    }

    // Puts `url` first with `value`. A URL that the list has keeps its place in the count; a new
    // one pushes out the least recently used when the list is full. A failure (no memory) leaves
    // the list as it was.
    void Add(std::string_view url, const Value& value)
    {
        // Copied before the lock: the lock is not held for the copy, and a copy that fails changes
        // nothing, not even a part of a listed URL's value.
        Value copy(value);
        const std::lock_guard lock(m_lock);
        const auto found = m_index.find(url);
        if (found != m_index.end()) {
            found->second->value = std::move(copy);
            m_entries.splice(m_entries.begin(), m_entries, found->second);
            return;
        }
        // Made apart and mapped before it joins the list, so that nothing has changed when either
        // step fails. A node keeps its place in memory when it is spliced: the map's key stays
        // valid.
        Entries added;
        added.push_back(Entry{oxa::string8_t(url), std::move(copy)});
        m_index.emplace(added.front().url.view(), added.begin());
        m_entries.splice(m_entries.begin(), added);
        if (m_entries.size() > m_capacity) {
            m_index.erase(m_entries.back().url.view());
            m_entries.pop_back();
        }
    }

private:
    struct Entry
    {
        // In the module's own memory, whoever's string it was copied from.
        oxa::string8_t url;
        Value value;
    };
    using Entries = std::list<Entry>;

    struct UrlHash
    {
        std::size_t operator()(std::string_view url) const noexcept
        {
            return MurmurHash2(url);
        }
    };

    const std::uint32_t m_capacity;
    oxa::platform::RecursiveLock m_lock;
    // Most recently used first.
    Entries m_entries;
    // Each key views the URL of the entry that it maps to.
    std::unordered_map<std::string_view, typename Entries::iterator, UrlHash> m_index;
};

} // namespace wz::helpers
