// Finding the first rule of a set that applies to one URL. A candidate rule applies when it is
// domain-specific or generic rules are allowed, its destination is not the one the request
// excludes, its kinds meet the request's, its domains hold for the page, and its pattern (or
// expression) matches the URL. The order of the lookup fixes which rule is traced: long-gram
// buckets by the position of their gram in the URL, then short-gram buckets the same way, then
// the generic rules and the expressions in list order. Stateless; any thread.
#pragma once

#include "oxa/tracer.h"
#include "services/anti_banner/rules_provider/rules/content_filter.h"
#include "services/anti_banner/rules_provider/rules/search_context.h"
#include "services/anti_banner/rules_provider/rules/url_rule_storage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace wz::anti_banner::rule_processing {

// The domain hashes of a page's search hints, taken once for all the lookups of a check. It
// keeps a few hashes in itself, so it stays where it was made.
class HintHashes
{
public:
    explicit HintHashes(const SearchHints& hints);
    HintHashes(const HintHashes&) = delete;
    HintHashes& operator=(const HintHashes&) = delete;
    ~HintHashes() = default;

    // Whether one of the hints' hashes is in `sorted`.
    bool AnyIn(std::span<const std::uint32_t> sorted) const noexcept;
    std::uint32_t Bits() const noexcept
    {
        return m_bits;
    }

private:
    // Hosts have few labels; a longer one keeps its hashes on the heap.
    static constexpr std::size_t InlineHints = 16;

    std::array<std::uint32_t, InlineHints> m_inline{};
    std::vector<std::uint32_t> m_more;
    std::span<const std::uint32_t> m_hashes;
    std::uint32_t m_bits = 0;
};

// The facts of one lookup: the page's search hints and whether the request leaves its site. The
// texts, the hints and their hashes are the caller's and outlive the lookup.
struct RuleMatchContext
{
    oxa::ITracer* tracer;
    std::string_view url;
    const SearchHints& hints;
    const HintHashes& hintHashes;
    bool isThirdParty;
    ContentMask requestMask;
    bool allowGeneric;
};

// Whether `url` matches the stored pattern `pattern`, bytes compared as they are.
bool MatchPattern(std::string_view url, std::string_view pattern) noexcept;

// Whether a search of `expression` finds a match anywhere in `url` up to its first NUL byte. A
// search that outgrows the engine's limit on its work finds none.
bool SearchExpression(const boost::regex& expression, std::string_view url);

// The first pattern rule of `set` that applies, in the lookup order, walking the URL for each
// index; the rule found is traced at level 700 (info).
bool FindPatternRule(const RuleSet& set, const RuleMatchContext& context);
// The first regular expression of `set` that applies, in list order; traced alike. An expression
// whose search grows too complex does not match.
bool FindRegexRule(const RuleSet& set, const RuleMatchContext& context);

// One pass over a URL for every set that will be asked about it: at each position both gram
// hashes are taken once, checked against the storage's flags, and the buckets and expressions
// they select are noted for each set. The lookups then meet only those, in the same order as the
// plain lookups above, and find the same rule. Lives on the caller's stack for one check; the
// storage and the URL outlive it.
class UrlScan
{
public:
    UrlScan(const UrlRuleStorage& storage, std::string_view url, std::initializer_list<RuleSetKind> kinds) noexcept;

    // The lookups above for the set `kind`, which must be one the scan was made for.
    bool FindPatternRule(RuleSetKind kind, const RuleMatchContext& context) const;
    bool FindRegexRule(RuleSetKind kind, const RuleMatchContext& context) const;

private:
    // Distinct buckets noted per gram length; a URL that selects more is looked up the plain way.
    static constexpr std::size_t NotedBuckets = 48;
    // The expressions of a set whose literal can be noted; later ones are always tried.
    static constexpr std::size_t NotedExpressionWords = 4;
    static constexpr std::size_t NotedExpressions = NotedExpressionWords * 64;

    struct Noted
    {
        std::array<const GramBucket*, NotedBuckets> buckets;
        std::size_t count = 0;
    };
    struct SetScan
    {
        const RuleSet* set = nullptr;
        Noted longBuckets;
        Noted shortBuckets;
        bool overflow = false;
        std::array<std::uint64_t, NotedExpressionWords> expressions{};
    };

    // A gram whose flags concern a scanned set; the flags tell its length. The scan's loop keeps
    // such grams in batches and notes them outside, so that it makes no call and keeps its state
    // in registers.
    struct FlaggedGram
    {
        std::uint32_t hash;
        std::uint8_t flags;
    };
    static constexpr std::size_t GramBatch = 32;

    void Scan(std::string_view url) noexcept;
    void NoteGrams(std::span<const FlaggedGram> grams) noexcept;
    void OnShortGram(std::uint8_t flags, std::uint32_t hash) noexcept;
    void OnLongGram(std::uint8_t flags, std::uint32_t hash) noexcept;
    void ScanFoldedForExpressions(std::string_view url) noexcept;
    static void NoteBucket(SetScan& scan, Noted& noted, const GramBucket* bucket) noexcept;
    void NoteExpressions(std::uint32_t hash) noexcept;

    const UrlRuleStorage& m_storage;
    std::array<SetScan, RuleSetCount> m_sets;
    // The flags of the gram tables that concern the scanned sets.
    std::uint8_t m_wanted = 0;
    bool m_hasExpressionKeys = false;
};

} // namespace wz::anti_banner::rule_processing
