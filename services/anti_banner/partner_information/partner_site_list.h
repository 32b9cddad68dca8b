// One list of partner sites in a snapshot: entries that are a host, or a host, "/" and a path
// prefix, in the form the host's URL text normalizer gave them. Filled by one load, sorted once,
// then only read, by any number of threads at once.
//
// The entries lie back to back in one buffer in their sorted order, so that a query binary-searches
// flat memory and builds no string. Beside them lie the hashes of their hosts (HostHash), sorted,
// behind a presence bitmap, so that a caller can tell with one probe that no entry has a host,
// before it searches.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz::anti_banner {

// The hash of a host, the text of an entry or candidate before its first "/", taken from its last
// byte to its first: a parent domain is a suffix of its host, so one pass from the end of a host
// gives the hash of each parent on the way. Equal texts have equal hashes.
class HostHash
{
public:
    // The hash so far with `byte` in front of the text it covers.
    void Prepend(char byte) noexcept
    {
        m_value = (m_value ^ static_cast<unsigned char>(byte)) * Prime;
    }
    std::uint64_t Value() const noexcept
    {
        return m_value;
    }

    // The hash of the host of `text`.
    static std::uint64_t Of(std::string_view text) noexcept;

private:
    // FNV-1a, 64 bits.
    static constexpr std::uint64_t Basis = 0xCBF29CE484222325U;
    static constexpr std::uint64_t Prime = 0x100000001B3U;

    std::uint64_t m_value = Basis;
};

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
    // Once sorted: false when no entry has a host of hash `hostHash` (HostHash). Matches is then
    // false for every candidate with that host, since an entry that matches has the candidate's
    // host as its own.
    bool MayHaveHost(std::uint64_t hostHash) const noexcept
    {
        const std::uint64_t slot = hostHash >> m_hostSlotShift;
        return ((m_hostSlots[static_cast<std::size_t>(slot / SlotsPerWord)] >> (slot % SlotsPerWord)) & 1U) != 0 &&
               HasHostHash(hostHash);
    }

private:
    struct Entry
    {
        std::uint32_t offset;
        std::uint32_t length;
    };

    static constexpr int HashBits = 64;
    static constexpr std::uint64_t SlotsPerWord = 64;
    // Slots of the presence bitmap per host, at least: about one host in this many that no entry
    // has passes the bitmap and is searched for.
    static constexpr std::size_t SlotsPerHost = 16;

    std::string_view View(Entry entry) const noexcept
    {
        return std::string_view(m_text).substr(entry.offset, entry.length);
    }
    bool HasHostHash(std::uint64_t hostHash) const noexcept;

    std::string m_text;
    std::vector<Entry> m_entries;
    // The entries' host hashes, sorted, once each, and their presence bitmap, a power of two of at
    // least one word whose slot is a hash's top bits; filled by Sort.
    std::vector<std::uint64_t> m_hostHashes;
    std::vector<std::uint64_t> m_hostSlots = std::vector<std::uint64_t>(1);
    int m_hostSlotShift = HashBits - std::countr_zero(SlotsPerWord);
};

} // namespace wz::anti_banner
