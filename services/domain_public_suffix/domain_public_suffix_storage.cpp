#include "services/domain_public_suffix/domain_public_suffix_storage.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace wz {
namespace {

constexpr std::size_t InitialSlots = 64;
constexpr std::size_t LoadDivisor = 2;
constexpr std::uint64_t Multiplier = 0x9E3779B97F4A7C15ULL;
constexpr std::size_t WordSize = sizeof(std::uint64_t);
constexpr unsigned MixShift = 29;
constexpr unsigned HighHalf = 32;

std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) noexcept
{
    hash = (hash ^ word) * Multiplier;
    return hash ^ (hash >> MixShift);
}

// Eight bytes at a time, since a probe hashes every name that it looks up; the two halves are
// folded together so that every byte reaches the low bits that pick the slot. The hash never
// leaves the process, so the byte order does not matter.
std::uint32_t HashOf(std::string_view name) noexcept
{
    std::uint64_t hash = name.size();
    const char* bytes = name.data();
    std::size_t left = name.size();
    for (; left >= WordSize; left -= WordSize, bytes += WordSize) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, WordSize);
        hash = Mix(hash, word);
    }
    if (left != 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, left);
        hash = Mix(hash, word);
    }
    hash *= Multiplier;
    return static_cast<std::uint32_t>(hash ^ (hash >> HighHalf));
}

} // namespace

std::size_t DomainPublicSuffixStorage::SlotOf(std::string_view name, std::uint32_t hash) const noexcept
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t index = hash & mask;; index = (index + 1) & mask) {
        const Slot& slot = m_slots[index];
        if (slot.kinds == Unlisted) {
            return index;
        }
        if (slot.hash == hash && std::string_view(m_names).substr(slot.offset, slot.length) == name) {
            return index;
        }
    }
}

void DomainPublicSuffixStorage::Grow()
{
    std::vector<Slot> slots(m_slots.empty() ? InitialSlots : m_slots.size() * 2);
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : m_slots) {
        if (slot.kinds == Unlisted) {
            continue;
        }
        std::size_t index = slot.hash & mask;
        while (slots[index].kinds != Unlisted) {
            index = (index + 1) & mask;
        }
        slots[index] = slot;
    }
    m_slots = std::move(slots);
}

void DomainPublicSuffixStorage::Add(Kind kind, std::string_view name)
{
    m_hasRules = m_hasRules || kind == Rule;
    if ((m_used + 1) * LoadDivisor > m_slots.size()) {
        Grow();
    }
    const std::uint32_t hash = HashOf(name);
    Slot& slot = m_slots[SlotOf(name, hash)];
    if (slot.kinds != Unlisted) {
        slot.kinds = static_cast<std::uint8_t>(slot.kinds | kind);
        return;
    }
    constexpr std::size_t Limit = std::numeric_limits<std::uint32_t>::max();
    if (name.size() > Limit - m_names.size()) {
        throw std::length_error("wz::DomainPublicSuffixStorage::Add()");
    }
    const auto offset = static_cast<std::uint32_t>(m_names.size());
    m_names.append(name);
    slot = {hash, offset, static_cast<std::uint32_t>(name.size()), kind};
    ++m_used;
}

std::uint8_t DomainPublicSuffixStorage::Find(std::string_view name) const noexcept
{
    if (m_slots.empty()) {
        return Unlisted;
    }
    return m_slots[SlotOf(name, HashOf(name))].kinds;
}

} // namespace wz
