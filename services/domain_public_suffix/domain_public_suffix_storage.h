// One snapshot of the public-suffix lists: every name that a list line gave, in the form the
// host's domain converter returned, with what the lines said of it. Filled by one load, then only
// read, by any number of threads at once. Duplicates collapse.
//
// A query probes one name per label of a host, so the table is flat: the names lie back to back
// in one buffer, and an open-addressed table of their hashes, places and kinds finds one with a
// single probe in most cases, without building a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wz {

class DomainPublicSuffixStorage
{
public:
    // What the lines said of a name; one name may be all three.
    enum Kind : std::uint8_t
    {
        Unlisted = 0,
        // A public suffix itself.
        Rule = 1,
        // Not a public suffix, although a wildcard covers it (a "!" line).
        Exception = 2,
        // Every name one label below it is a public suffix (a "*." line).
        Wildcard = 4,
    };

    // Names beyond 4 GiB in all throw std::length_error.
    void Add(Kind kind, std::string_view name);

    // The kinds of `name`, as a set of bits; Unlisted for a name no line gave.
    std::uint8_t Find(std::string_view name) const noexcept;

    // Whether any line was a rule: a list without one is no usable list.
    bool HasRules() const noexcept
    {
        return m_hasRules;
    }

private:
    // A name's place in the buffer and its kinds; no kind marks a free slot.
    struct Slot
    {
        std::uint32_t hash;
        std::uint32_t offset;
        std::uint32_t length;
        std::uint8_t kinds;
    };

    // The index of the slot that holds `name`, or of the free slot where it belongs.
    std::size_t SlotOf(std::string_view name, std::uint32_t hash) const noexcept;
    void Grow();

    std::string m_names;
    std::size_t m_used = 0;
    // A power of two in size, at most half full, so that probes stay short.
    std::vector<Slot> m_slots;
    bool m_hasRules = false;
};

} // namespace wz
