#include "services/anti_banner/partner_information/partner_site_list.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <ranges>
#include <stdexcept>
#include <utility>

namespace wz::anti_banner {
namespace {

constexpr char PathSeparator = '/';

// `text` from `at` on for at most `count` characters; empty when `text` is shorter.
std::string_view Slice(std::string_view text, std::size_t at, std::size_t count) noexcept
{
    return at >= text.size() ? std::string_view() : text.substr(at, count);
}

// Where the part of `candidate` that ends before the next "/" after `from` ends.
std::size_t NextBoundary(std::string_view candidate, std::size_t from) noexcept
{
    return std::min(candidate.find(PathSeparator, from), candidate.size());
}

} // namespace

std::uint64_t HostHash::Of(std::string_view text) noexcept
{
    const std::string_view host = text.substr(0, text.find(PathSeparator));
    HostHash hash;
    for (const char byte : std::ranges::reverse_view(host)) {
        hash.Prepend(byte);
    }
    return hash.Value();
}

void PartnerSiteList::Add(std::string_view entry)
{
    constexpr std::size_t Limit = std::numeric_limits<std::uint32_t>::max();
    if (entry.size() > Limit - m_text.size()) {
        throw std::length_error("wz::anti_banner::PartnerSiteList::Add()");
    }
    m_entries.push_back({static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint32_t>(entry.size())});
    m_text.append(entry);
}

void PartnerSiteList::Sort()
{
    std::sort(m_entries.begin(), m_entries.end(), [this](Entry left, Entry right) { return View(left) < View(right); });
    // Laid out again in their order, so that a search reads neighbouring memory.
    std::string text;
    text.reserve(m_text.size());
    for (Entry& entry : m_entries) {
        const std::string_view view = View(entry);
        entry.offset = static_cast<std::uint32_t>(text.size());
        text.append(view);
    }
    m_text = std::move(text);

    m_hostHashes.clear();
    m_hostHashes.reserve(m_entries.size());
    for (const Entry entry : m_entries) {
        m_hostHashes.push_back(HostHash::Of(View(entry)));
    }
    std::sort(m_hostHashes.begin(), m_hostHashes.end());
    m_hostHashes.erase(std::unique(m_hostHashes.begin(), m_hostHashes.end()), m_hostHashes.end());

    const std::uint64_t slots =
        std::bit_ceil(std::max<std::uint64_t>(SlotsPerWord, m_hostHashes.size() * SlotsPerHost));
    m_hostSlotShift = HashBits - std::countr_zero(slots);
    m_hostSlots.assign(static_cast<std::size_t>(slots / SlotsPerWord), 0);
    for (const std::uint64_t hash : m_hostHashes) {
        const std::uint64_t slot = hash >> m_hostSlotShift;
        m_hostSlots[static_cast<std::size_t>(slot / SlotsPerWord)] |= std::uint64_t{1} << (slot % SlotsPerWord);
    }
}

bool PartnerSiteList::HasHostHash(std::uint64_t hostHash) const noexcept
{
    return std::binary_search(m_hostHashes.begin(), m_hostHashes.end(), hostHash);
}

bool PartnerSiteList::Matches(std::string_view candidate) const noexcept
{
    // The entries that begin with the candidate's text up to one of its boundaries (the end of the
    // host, each later "/", the end) form one run of the sorted list, and the run for a longer
    // part lies within the run for a shorter one; the entry equal to that part, if any, is the
    // first of its run. So the search narrows one run from boundary to boundary, comparing only
    // what lies past the part the run already shares.
    auto first = m_entries.begin();
    auto last = m_entries.end();
    std::size_t shared = 0;
    for (std::size_t end = NextBoundary(candidate, 0);; end = NextBoundary(candidate, end + 1)) {
        const std::string_view part = candidate.substr(shared, end - shared);
        const auto tail = [&](Entry entry) { return Slice(View(entry), shared, part.size()); };
        first =
            std::lower_bound(first, last, part, [&](Entry entry, std::string_view text) { return tail(entry) < text; });
        last =
            std::upper_bound(first, last, part, [&](std::string_view text, Entry entry) { return text < tail(entry); });
        if (first == last) {
            return false;
        }
        if (first->length == end) {
            return true;
        }
        if (end == candidate.size()) {
            return false;
        }
        shared = end;
    }
}

} // namespace wz::anti_banner
