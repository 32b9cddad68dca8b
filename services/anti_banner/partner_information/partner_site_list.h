// One list of partner sites in a snapshot: entries that are a host, or a host, "/" and a path
// prefix, in the form the host's URL text normalizer gave them. Filled by one load, sorted once,
// then only read, by any number of threads at once.
//
// The entries lie back to back in one buffer in their sorted order, so that a query binary-searches
// flat memory and builds no string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz::anti_banner {

class PartnerSiteList
{
public:
    // While loading. Entries beyond 4 GiB in all throw std::length_error.
    void Add(std::string_view entry);
    // Once loaded: orders the entries byte by byte, the shorter first on a common prefix.
    void Sort();

    bool Empty() const noexcept
    {
        return m_entries.empty();
    }
    std::size_t Size() const noexcept
    {
        return m_entries.size();
    }
    // The entry at `index` of the sorted order.
    std::string_view At(std::size_t index) const noexcept
    {
        return View(m_entries[index]);
    }

    // Whether an entry is `candidate` itself, or a part of it that the candidate continues with
    // "/", where the entry ends at or after the candidate's host (its text before the first "/").
    bool Matches(std::string_view candidate) const noexcept;

private:
    struct Entry
    {
        std::uint32_t offset;
        std::uint32_t length;
    };

    std::string_view View(Entry entry) const noexcept
    {
        return std::string_view(m_text).substr(entry.offset, entry.length);
    }

    std::string m_text;
    std::vector<Entry> m_entries;
};

} // namespace wz::anti_banner
