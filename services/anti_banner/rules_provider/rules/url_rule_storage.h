// The URL rules of one load of the filter lists, in three sets: blocking rules, exceptions for
// requests, and page-level exceptions ("document", "elemhide", "generichide", "genericblock").
// The loading thread files rules through the writer and seals the storage when the lists are read;
// from then on it is only read, by any number of threads at once, without locks. A storage that
// was never sealed holds no rule for its readers.
//
// Every request meets every set, so the sealed form is built for the lookup: a pattern rule is
// filed under one gram of its literal text (the 8-gram index when it has a run of eight literal
// bytes, else the 4-gram index), and a URL only meets the rules whose gram occurs in it. Each
// index is a flat open-addressed table over runs of rules laid out bucket by bucket, and one
// table of flags per gram length tells, before any table is probed, which sets may hold a gram.
// Rules with fewer than four literal bytes in a row, and regular expressions, are kept in list
// order; a regular expression that requires a literal of four bytes carries that literal's gram,
// so that a URL without it skips the expression.
#pragma once

#include "services/anti_banner/rules_provider/rules/content_filter.h"
#include "services/anti_banner/rules_provider/rules/domain_restriction.h"

#include <boost/regex.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wz::anti_banner::rule_processing {

using RegexPointer = std::shared_ptr<const boost::regex>;

// What a URL rule says besides its pattern: the request kinds it applies to (already limited to
// the supported ones), to which side of the page it looks, and the sites it is limited to.
struct UrlRuleAttributes
{
    ContentMask mask = DefaultContentMask & SupportedContentMask;
    DestinationType destination = DestinationType::AllRequests;
    DomainRestriction domains;
};

// Where parsed URL rules go, in list order: the storage writer, or a reader of its own.
class UrlRuleSink
{
public:
    // `pattern` is in the stored form: lower case, '*' any run of bytes, '^' a separator or the
    // end, a leading '|' the start of a host label after the scheme.
    virtual void AddPatternRule(bool isException, std::string_view pattern, UrlRuleAttributes attributes) = 0;
    virtual void AddRegexRule(bool isException, RegexPointer expression, UrlRuleAttributes attributes) = 0;

protected:
    UrlRuleSink() = default;
    UrlRuleSink(const UrlRuleSink&) = default;
    UrlRuleSink& operator=(const UrlRuleSink&) = default;
    ~UrlRuleSink() = default;
};

// The gram hash of the index of n-grams: h = (h << 32 / n) XOR byte over a run of literal bytes,
// so that it depends on the last n bytes of the run alone. '*', '|' and '^' end a run.
inline constexpr std::uint32_t LongGram = 8;
inline constexpr std::uint32_t ShortGram = 4;
inline constexpr std::uint32_t HashBits = 32;

constexpr bool EndsGramRun(char character) noexcept
{
    return character == '*' || character == '|' || character == '^';
}

// The hash of a domain or search hint, and the bit it sets in a rule's include bits and a page's
// hint bits: a rule whose include bits meet none of the hints', or whose include hashes hold none
// of theirs, cannot apply, whatever its lists say in detail. The hash reads the text from its end,
// so that one pass over a host gives the hashes of all its hints.
inline constexpr std::uint32_t DomainHashBasis = 0x811C9DC5U;
constexpr std::uint32_t DomainHashStep(std::uint32_t hash, char character) noexcept
{
    constexpr std::uint32_t Prime = 0x01000193U;
    return (hash ^ static_cast<unsigned char>(character)) * Prime;
}
std::uint32_t DomainHash(std::string_view domain) noexcept;
constexpr std::uint32_t DomainBit(std::uint32_t hash) noexcept
{
    constexpr std::uint32_t BitCount = 32;
    return 1U << (hash % BitCount);
}

// The sites a rule is limited to, with the hashes of its include list, sorted, for a quick
// rejection. Shared by the copies of one rule in two sets.
struct SiteRestriction
{
    DomainRestriction domains;
    std::vector<std::uint32_t> includeHashes;
};

// One pattern rule of a sealed set.
struct UrlRule
{
    // Null: no restriction. Owned by the storage.
    const SiteRestriction* restriction;
    std::uint32_t patternOffset;
    std::uint32_t patternLength;
    // The domain bits of the include list; 0 when it is empty.
    std::uint32_t includeBits;
    ContentMask mask;
    DestinationType destination;
    bool isDomainSpecific;
};

struct RegexUrlRule
{
    RegexPointer expression;
    const SiteRestriction* restriction;
    std::uint32_t includeBits;
    ContentMask mask;
    DestinationType destination;
    bool isDomainSpecific;
};

// The rules of one set that a gram hash selects, as a run of the set's rules.
struct GramBucket
{
    std::uint32_t hash;
    std::uint32_t first;
    std::uint32_t count;
};

// A sealed hash table from a gram hash to its bucket.
class GramIndex
{
public:
    GramIndex() = default;
    // The buckets of `keys`, sorted, one key for each rule: the rules of a key are the run of
    // positions that hold it, counted from `first`.
    GramIndex(std::span<const std::uint32_t> keys, std::uint32_t first);

    // The bucket of `hash`; null when none.
    const GramBucket* Find(std::uint32_t hash) const noexcept
    {
        if (m_slots.empty()) {
            return nullptr;
        }
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t index = static_cast<std::uint32_t>(hash * SlotMultiplier) >> m_shift;;
             index = (index + 1) & mask) {
            const GramBucket& slot = m_slots[index];
            if (slot.count == 0) {
                return nullptr;
            }
            if (slot.hash == hash) {
                return &slot;
            }
        }
    }
    std::size_t Buckets() const noexcept
    {
        return m_used;
    }
    // Every slot; those with count 0 are free.
    std::span<const GramBucket> Slots() const noexcept
    {
        return m_slots;
    }

private:
    // Gram hashes are spread over the slots by their product with this odd constant, whose high
    // bits pick the slot.
    static constexpr std::uint32_t SlotMultiplier = 0x85EBCA6BU;

    // A power of two in size, at most half full.
    std::vector<GramBucket> m_slots;
    std::uint32_t m_shift = HashBits;
    std::size_t m_used = 0;
};

class RuleSet
{
public:
    // The pattern rules, bucket by bucket: those of the long-gram index, then those of the
    // short-gram index, then the generic ones in list order.
    std::span<const UrlRule> Rules() const noexcept
    {
        return m_rules;
    }
    std::span<const UrlRule> Bucket(const GramBucket& bucket) const noexcept
    {
        return std::span<const UrlRule>(m_rules).subspan(bucket.first, bucket.count);
    }
    std::span<const UrlRule> GenericRules() const noexcept
    {
        return std::span<const UrlRule>(m_rules).subspan(m_genericFirst);
    }
    std::string_view Pattern(const UrlRule& rule) const noexcept
    {
        return std::string_view(m_patterns).substr(rule.patternOffset, rule.patternLength);
    }
    const GramIndex& Index(std::uint32_t gram) const noexcept
    {
        return gram == LongGram ? m_longGrams : m_shortGrams;
    }

    // The regular expressions in list order.
    std::span<const RegexUrlRule> RegexRules() const noexcept
    {
        return m_regexRules;
    }
    // The regular expressions that require the literal of `hash` (a short gram of lower-case
    // bytes), as indexes into RegexRules; null when none.
    const GramBucket* FindRegexKey(std::uint32_t hash) const noexcept
    {
        return m_regexKeys.Find(hash);
    }
    std::span<const std::uint32_t> RegexKeyRules(const GramBucket& bucket) const noexcept
    {
        return std::span<const std::uint32_t>(m_regexKeyRules).subspan(bucket.first, bucket.count);
    }
    // Whether the regular expression at `index` is tried only on URLs that hold its literal.
    bool HasRegexKey(std::size_t index) const noexcept
    {
        return (m_regexKeyed[index / WordBits] >> (index % WordBits) & 1U) != 0;
    }
    // The same for 64 expressions at once, from `64 * word` on; 0 past the last.
    std::uint64_t RegexKeyedWord(std::size_t word) const noexcept
    {
        return word < m_regexKeyed.size() ? m_regexKeyed[word] : 0;
    }

private:
    friend class UrlRuleStorageWriter;

    std::vector<UrlRule> m_rules;
    std::size_t m_genericFirst = 0;
    std::string m_patterns;
    GramIndex m_longGrams;
    GramIndex m_shortGrams;
    std::vector<RegexUrlRule> m_regexRules;
    GramIndex m_regexKeys;
    std::vector<std::uint32_t> m_regexKeyRules;
    std::vector<std::uint64_t> m_regexKeyed;

    static constexpr std::size_t WordBits = 64;
};

enum class RuleSetKind : std::uint8_t
{
    BlackList = 0,
    WhiteList = 1,
    PageExceptions = 2,
};
inline constexpr std::size_t RuleSetCount = 3;

// Gram hashes are spread over a flag table's slots by Fibonacci hashing: a gram hash keeps its
// older bytes in its high bits only, and the product with this constant spreads every bit over the
// high bits that pick the slot.
inline constexpr std::uint32_t FlagSlotMultiplier = 0x9E3779B1U;

class UrlRuleStorage
{
public:
    // The flags of the gram tables, which tell a scan which sets may hold a gram: the short-gram
    // table has a bit per set whose short-gram index may hold the gram (ShortFlag) and
    // RegexKeyFlag when a regular expression of any set requires it; the long-gram table has a
    // bit per set whose long-gram index may hold the gram (LongFlag). The bits of the two do not
    // overlap, so that one mask says what a scan wants of both.
    static constexpr std::uint8_t RegexKeyFlag = 1U << RuleSetCount;
    static constexpr unsigned LongFlagShift = RuleSetCount + 1;
    // Short grams are few in any list: their table has a fixed size.
    static constexpr std::uint32_t ShortFlagSlotBits = 16;

    const RuleSet& Set(RuleSetKind kind) const noexcept
    {
        return m_sets[static_cast<std::size_t>(kind)];
    }
    static constexpr std::uint8_t ShortFlag(RuleSetKind kind) noexcept
    {
        return static_cast<std::uint8_t>(1U << static_cast<unsigned>(kind));
    }
    static constexpr std::uint8_t LongFlag(RuleSetKind kind) noexcept
    {
        return static_cast<std::uint8_t>(ShortFlag(kind) << LongFlagShift);
    }

    static constexpr std::size_t ShortFlagSlot(std::uint32_t hash) noexcept
    {
        return static_cast<std::uint32_t>(hash * FlagSlotMultiplier) >> (HashBits - ShortFlagSlotBits);
    }
    static constexpr std::size_t LongFlagSlot(std::uint32_t hash, std::uint32_t shift) noexcept
    {
        return static_cast<std::uint32_t>(hash * FlagSlotMultiplier) >> shift;
    }
    // The tables, for a scan to keep in its registers: ShortFlagSlot indexes the first, and
    // LongFlagSlot with LongFlagShiftBits the second.
    const std::uint8_t* ShortFlags() const noexcept
    {
        return m_shortFlags.data();
    }
    const std::uint8_t* LongFlags() const noexcept
    {
        return m_longFlags.data();
    }
    std::uint32_t LongFlagShiftBits() const noexcept
    {
        return m_longShift;
    }

private:
    friend class UrlRuleStorageWriter;

    std::array<RuleSet, RuleSetCount> m_sets;
    std::deque<SiteRestriction> m_restrictions;
    std::vector<std::uint8_t> m_shortFlags = std::vector<std::uint8_t>(std::size_t{1} << ShortFlagSlotBits, 0);
    // A power of two in size, several slots for each long gram.
    std::vector<std::uint8_t> m_longFlags = std::vector<std::uint8_t>(1, 0);
    std::uint32_t m_longShift = HashBits;
};

// Files the rules of one load into a new storage. One thread; the storage is the writer's until
// Seal, and is not to be read before.
class UrlRuleStorageWriter final : public UrlRuleSink
{
public:
    explicit UrlRuleStorageWriter(std::shared_ptr<UrlRuleStorage> storage);

    // A blocking rule goes to the black list. An exception goes to the page exceptions when it has
    // a page-level kind, and to the white list when it has a request kind: to both when it has both.
    void AddPatternRule(bool isException, std::string_view pattern, UrlRuleAttributes attributes) override;
    void AddRegexRule(bool isException, RegexPointer expression, UrlRuleAttributes attributes) override;

    // Lays the rules out in their lookup form. Afterwards the storage is read-only and a further
    // rule throws oxa::CheckFailedException.
    void Seal();

private:
    // A rule as it is filed during the load: its gram is chosen against the rules filed before.
    struct PendingRule
    {
        UrlRule rule;
        std::uint32_t gram;
        std::uint32_t hash;
    };
    struct PendingSet
    {
        std::vector<PendingRule> rules;
        std::string patterns;
        std::unordered_map<std::uint32_t, std::uint32_t> longCounts;
        std::unordered_map<std::uint32_t, std::uint32_t> shortCounts;
        std::vector<RegexUrlRule> regexRules;
    };

    const SiteRestriction* Keep(DomainRestriction&& domains);
    void FilePattern(RuleSetKind kind, std::string_view pattern, const UrlRuleAttributes& attributes,
                     const SiteRestriction* restriction);
    void SealSet(RuleSetKind kind);
    void FillFlags();

    // A gram hash of a sealed set with its flags.
    struct GramFlag
    {
        std::uint32_t hash;
        std::uint8_t flags;
    };

    std::shared_ptr<UrlRuleStorage> m_storage;
    std::array<PendingSet, RuleSetCount> m_pending;
    std::vector<GramFlag> m_longFlags;
    std::vector<GramFlag> m_shortFlags;
    bool m_sealed = false;
};

} // namespace wz::anti_banner::rule_processing
