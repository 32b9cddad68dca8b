#include "services/anti_banner/rules_provider/rules/url_rule_storage.h"

#include "internal/oxa/exception.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <utility>

namespace wz::anti_banner::rule_processing {
namespace {

constexpr std::size_t LeastSlots = 16;
// Slots per gram in the flag tables: with at most one in thirty-two slots flagged, nearly every
// gram of a URL that no rule has stops at the flags.
constexpr std::size_t FlagSlotsPerGram = 32;
constexpr std::size_t LeastFlagSlots = 1024;

std::uint32_t ShiftFor(std::size_t slots) noexcept
{
    return HashBits - static_cast<std::uint32_t>(std::countr_zero(slots));
}

// The first gram of `pattern` with the fewest rules under it in `counts`, in pattern order; none
// when the pattern has no run of `gram` literal bytes.
std::optional<std::uint32_t> ChooseGramKey(std::string_view pattern, std::uint32_t gram,
                                           const std::unordered_map<std::uint32_t, std::uint32_t>& counts)
{
    const std::uint32_t shift = HashBits / gram;
    std::uint32_t hash = 0;
    std::uint32_t run = 0;
    std::optional<std::uint32_t> best;
    std::uint32_t bestCount = 0;
    for (const char character : pattern) {
        if (EndsGramRun(character)) {
            hash = 0;
            run = 0;
            continue;
        }
        hash = (hash << shift) ^ static_cast<unsigned char>(character);
        if (++run < gram) {
            continue;
        }
        const auto found = counts.find(hash);
        const std::uint32_t count = found == counts.end() ? 0 : found->second;
        if (!best || count < bestCount) {
            best = hash;
            bestCount = count;
            if (count == 0) {
                break;
            }
        }
    }
    return best;
}

char FoldCase(char character) noexcept
{
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

bool IsAsciiLetterOrDigit(char character) noexcept
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9');
}

// The escapes that stand for one character out of a class, or for a position: two bytes each,
// and no literal. Any other escape of a letter or digit (a code, a back-reference, a quoted run)
// is not understood here, and the expression gets no literal. Of the other escapes, the word and
// buffer anchors are positions too; the rest quote their byte.
bool IsClassOrPositionEscape(char character) noexcept
{
    constexpr std::string_view Escapes = "dDwWsSbBAzZG<>`'";
    return Escapes.find(character) != std::string_view::npos;
}

// Whether an inline modifier of `expression` turns on the extended syntax, in which blanks and
// comments are no part of the pattern.
bool HasExtendedSyntax(std::string_view expression) noexcept
{
    for (std::size_t open = expression.find("(?"); open != std::string_view::npos;
         open = expression.find("(?", open + 1)) {
        for (std::size_t index = open + 2; index < expression.size(); ++index) {
            const char flag = expression[index];
            if (flag == 'x') {
                return true;
            }
            if (!IsAsciiLetterOrDigit(flag) && flag != '-') {
                break;
            }
        }
    }
    return false;
}

// The end of the group or class that opens at `open`; npos when it does not close, or holds a
// named class, an equivalence class or a collating element, whose brackets this does not follow.
std::size_t SkipClass(std::string_view expression, std::size_t open) noexcept
{
    std::size_t index = open + 1;
    if (index < expression.size() && expression[index] == '^') {
        ++index;
    }
    if (index < expression.size() && expression[index] == ']') {
        ++index;
    }
    constexpr std::string_view BracketKinds = ":=.";
    for (; index < expression.size(); ++index) {
        if (expression[index] == '\\') {
            ++index;
        } else if (expression[index] == '[' && index + 1 < expression.size() &&
                   BracketKinds.find(expression[index + 1]) != std::string_view::npos) {
            return std::string_view::npos;
        } else if (expression[index] == ']') {
            return index + 1;
        }
    }
    return std::string_view::npos;
}

std::size_t SkipGroup(std::string_view expression, std::size_t open) noexcept
{
    std::size_t depth = 0;
    for (std::size_t index = open; index < expression.size(); ++index) {
        const char character = expression[index];
        if (character == '\\') {
            ++index;
        } else if (character == '[') {
            index = SkipClass(expression, index);
            if (index == std::string_view::npos) {
                return index;
            }
            --index;
        } else if (character == '(') {
            ++depth;
        } else if (character == ')' && --depth == 0) {
            return index + 1;
        }
    }
    return std::string_view::npos;
}

// The runs of literal bytes, folded to lower case, that every match of `expression` (Perl
// syntax, searched without regard to case) contains, the longest first; none when nothing is
// sure. Groups, classes and alternatives are not looked into: only what stands at the top level
// and is not optional counts.
std::vector<std::string> RequiredLiterals(std::string_view expression)
{
    if (HasExtendedSyntax(expression)) {
        return {};
    }
    std::vector<std::string> runs;
    std::string run;
    const auto endRun = [&] {
        if (!run.empty()) {
            runs.push_back(run);
        }
        run.clear();
    };
    for (std::size_t index = 0; index < expression.size();) {
        const char character = expression[index];
        if (character == '|') {
            return {};
        }
        if (character == '(' || character == '[') {
            endRun();
            index = character == '(' ? SkipGroup(expression, index) : SkipClass(expression, index);
            if (index == std::string_view::npos) {
                return {};
            }
            continue;
        }
        if (character == '*' || character == '?' || character == '{') {
            // The atom before is optional: it leaves the run.
            if (!run.empty()) {
                run.pop_back();
            }
            endRun();
            if (character == '{') {
                index = expression.find('}', index);
                if (index == std::string_view::npos) {
                    return {};
                }
            }
            ++index;
            continue;
        }
        if (character == '+') {
            // Once at least: the atom stays, but what follows may come after a repetition.
            endRun();
            ++index;
            continue;
        }
        if (character == '.' || character == '^' || character == '$') {
            endRun();
            ++index;
            continue;
        }
        char literal = character;
        std::size_t width = 1;
        if (character == '\\') {
            if (index + 1 == expression.size()) {
                return {};
            }
            literal = expression[index + 1];
            width = 2;
            if (IsClassOrPositionEscape(literal)) {
                endRun();
                index += width;
                continue;
            }
            if (IsAsciiLetterOrDigit(literal)) {
                return {};
            }
        }
        index += width;
        if (EndsGramRun(literal)) {
            endRun();
            continue;
        }
        // A lazy or possessive mark after a quantifier was taken with it; what is left is a
        // literal byte.
        run.push_back(FoldCase(literal));
    }
    endRun();
    // The longest first; of equal ones, the first in the expression.
    std::vector<std::size_t> order(runs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
        return runs[left].size() != runs[right].size() ? runs[left].size() > runs[right].size() : left < right;
    });
    std::vector<std::string> sorted;
    sorted.reserve(runs.size());
    for (const std::size_t index : order) {
        sorted.push_back(std::move(runs[index]));
    }
    return sorted;
}

// The short gram that an expression is tried on: the first of its required literals, the longest
// first, that not nearly every URL holds. The scheme and "www." tell no URL from another.
std::optional<std::uint32_t> RegexKey(const std::vector<std::string>& literals)
{
    constexpr std::string_view EveryUrl = "https://www.";
    constexpr std::string_view PlainScheme = "http://";
    for (const std::string& literal : literals) {
        for (std::size_t first = 0; first + ShortGram <= literal.size(); ++first) {
            const std::string_view gram = std::string_view(literal).substr(first, ShortGram);
            if (EveryUrl.find(gram) != std::string_view::npos || PlainScheme.find(gram) != std::string_view::npos) {
                continue;
            }
            std::uint32_t hash = 0;
            for (const char character : gram) {
                hash = (hash << (HashBits / ShortGram)) ^ static_cast<unsigned char>(character);
            }
            return hash;
        }
    }
    return std::nullopt;
}

} // namespace

std::uint32_t DomainHash(std::string_view domain) noexcept
{
    std::uint32_t hash = DomainHashBasis;
    for (const char character : std::ranges::reverse_view(domain)) {
        hash = DomainHashStep(hash, character);
    }
    return hash;
}

GramIndex::GramIndex(std::span<const std::uint32_t> keys, std::uint32_t first)
{
    std::vector<GramBucket> buckets;
    for (std::size_t position = 0; position < keys.size();) {
        std::size_t end = position + 1;
        while (end < keys.size() && keys[end] == keys[position]) {
            ++end;
        }
        buckets.push_back(
            {keys[position], first + static_cast<std::uint32_t>(position), static_cast<std::uint32_t>(end - position)});
        position = end;
    }
    m_used = buckets.size();
    if (buckets.empty()) {
        return;
    }
    m_slots.assign(std::max(LeastSlots, std::bit_ceil(buckets.size() * 2)), GramBucket{0, 0, 0});
    m_shift = ShiftFor(m_slots.size());
    const std::size_t mask = m_slots.size() - 1;
    for (const GramBucket& bucket : buckets) {
        std::size_t slot = static_cast<std::uint32_t>(bucket.hash * SlotMultiplier) >> m_shift;
        while (m_slots[slot].count != 0) {
            slot = (slot + 1) & mask;
        }
        m_slots[slot] = bucket;
    }
}

UrlRuleStorageWriter::UrlRuleStorageWriter(std::shared_ptr<UrlRuleStorage> storage) : m_storage(std::move(storage))
{
    oxa::Check(m_storage != nullptr);
}

const SiteRestriction* UrlRuleStorageWriter::Keep(DomainRestriction&& domains)
{
    if (domains.include.empty() && domains.exclude.empty()) {
        return nullptr;
    }
    SiteRestriction& kept = m_storage->m_restrictions.emplace_back();
    kept.domains = std::move(domains);
    for (const std::string& domain : kept.domains.include) {
        kept.includeHashes.push_back(DomainHash(domain));
    }
    std::sort(kept.includeHashes.begin(), kept.includeHashes.end());
    kept.includeHashes.erase(std::unique(kept.includeHashes.begin(), kept.includeHashes.end()),
                             kept.includeHashes.end());
    kept.includeHashes.shrink_to_fit();
    return &kept;
}

namespace {

std::uint32_t IncludeBits(const SiteRestriction* restriction) noexcept
{
    std::uint32_t bits = 0;
    if (restriction != nullptr) {
        for (const std::uint32_t hash : restriction->includeHashes) {
            bits |= DomainBit(hash);
        }
    }
    return bits;
}

} // namespace

void UrlRuleStorageWriter::AddPatternRule(bool isException, std::string_view pattern, UrlRuleAttributes attributes)
{
    oxa::Check(!m_sealed);
    const SiteRestriction* restriction = Keep(std::move(attributes.domains));
    if (!isException) {
        FilePattern(RuleSetKind::BlackList, pattern, attributes, restriction);
        return;
    }
    if ((attributes.mask & PageLevelMask) != 0) {
        FilePattern(RuleSetKind::PageExceptions, pattern, attributes, restriction);
    }
    if ((attributes.mask & RequestTypeMask) != 0) {
        FilePattern(RuleSetKind::WhiteList, pattern, attributes, restriction);
    }
}

void UrlRuleStorageWriter::AddRegexRule(bool isException, RegexPointer expression, UrlRuleAttributes attributes)
{
    oxa::Check(!m_sealed && expression != nullptr);
    const SiteRestriction* restriction = Keep(std::move(attributes.domains));
    const std::uint32_t includeBits = IncludeBits(restriction);
    const RegexUrlRule rule{std::move(expression),  restriction,     includeBits, attributes.mask,
                            attributes.destination, includeBits != 0};
    if (!isException) {
        m_pending[static_cast<std::size_t>(RuleSetKind::BlackList)].regexRules.push_back(rule);
        return;
    }
    if ((attributes.mask & PageLevelMask) != 0) {
        m_pending[static_cast<std::size_t>(RuleSetKind::PageExceptions)].regexRules.push_back(rule);
    }
    if ((attributes.mask & RequestTypeMask) != 0) {
        m_pending[static_cast<std::size_t>(RuleSetKind::WhiteList)].regexRules.push_back(rule);
    }
}

void UrlRuleStorageWriter::FilePattern(RuleSetKind kind, std::string_view pattern, const UrlRuleAttributes& attributes,
                                       const SiteRestriction* restriction)
{
    PendingSet& set = m_pending[static_cast<std::size_t>(kind)];
    constexpr std::size_t Limit = std::numeric_limits<std::uint32_t>::max();
    if (pattern.size() > Limit - set.patterns.size()) {
        throw std::length_error("wz::anti_banner::rule_processing::UrlRuleStorageWriter::AddPatternRule()");
    }
    PendingRule pending{};
    pending.rule.restriction = restriction;
    pending.rule.patternOffset = static_cast<std::uint32_t>(set.patterns.size());
    pending.rule.patternLength = static_cast<std::uint32_t>(pattern.size());
    pending.rule.mask = attributes.mask;
    pending.rule.destination = attributes.destination;
    pending.rule.includeBits = IncludeBits(restriction);
    pending.rule.isDomainSpecific = restriction != nullptr && !restriction->domains.include.empty();
    set.patterns.append(pattern);

    if (const auto key = ChooseGramKey(pattern, LongGram, set.longCounts)) {
        ++set.longCounts[*key];
        pending.gram = LongGram;
        pending.hash = *key;
    } else if (const auto shortKey = ChooseGramKey(pattern, ShortGram, set.shortCounts)) {
        ++set.shortCounts[*shortKey];
        pending.gram = ShortGram;
        pending.hash = *shortKey;
    }
    set.rules.push_back(pending);
}

void UrlRuleStorageWriter::SealSet(RuleSetKind kind)
{
    PendingSet& pending = m_pending[static_cast<std::size_t>(kind)];
    RuleSet& set = m_storage->m_sets[static_cast<std::size_t>(kind)];

    // Long-gram buckets, then short-gram buckets, each ordered by hash (rules of one hash in list
    // order), then the generic rules in list order.
    const auto rank = [](const PendingRule& rule) {
        return rule.gram == LongGram ? 0 : rule.gram == ShortGram ? 1 : 2;
    };
    std::vector<std::uint32_t> order(pending.rules.size());
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(), [&](std::uint32_t left, std::uint32_t right) {
        const PendingRule& first = pending.rules[left];
        const PendingRule& second = pending.rules[right];
        if (rank(first) != rank(second)) {
            return rank(first) < rank(second);
        }
        if (rank(first) < 2 && first.hash != second.hash) {
            return first.hash < second.hash;
        }
        return left < right;
    });

    set.m_rules.reserve(order.size());
    std::vector<std::uint32_t> longKeys;
    std::vector<std::uint32_t> shortKeys;
    for (const std::uint32_t position : order) {
        const PendingRule& rule = pending.rules[position];
        set.m_rules.push_back(rule.rule);
        if (rule.gram == LongGram) {
            longKeys.push_back(rule.hash);
            m_longFlags.push_back({rule.hash, UrlRuleStorage::LongFlag(kind)});
        } else if (rule.gram == ShortGram) {
            shortKeys.push_back(rule.hash);
            m_shortFlags.push_back({rule.hash, UrlRuleStorage::ShortFlag(kind)});
        }
    }
    set.m_genericFirst = longKeys.size() + shortKeys.size();
    set.m_longGrams = GramIndex(longKeys, 0);
    set.m_shortGrams = GramIndex(shortKeys, static_cast<std::uint32_t>(longKeys.size()));
    set.m_patterns = std::move(pending.patterns);
    set.m_patterns.shrink_to_fit();

    set.m_regexRules = std::move(pending.regexRules);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> regexKeys;
    constexpr std::size_t WordBits = 64;
    set.m_regexKeyed.assign((set.m_regexRules.size() + WordBits - 1) / WordBits, 0);
    for (std::size_t index = 0; index < set.m_regexRules.size(); ++index) {
        const std::optional<std::uint32_t> key = RegexKey(RequiredLiterals(set.m_regexRules[index].expression->str()));
        if (!key) {
            continue;
        }
        const std::uint32_t hash = *key;
        regexKeys.emplace_back(hash, static_cast<std::uint32_t>(index));
        set.m_regexKeyed[index / WordBits] |= std::uint64_t{1} << (index % WordBits);
        m_shortFlags.push_back({hash, UrlRuleStorage::RegexKeyFlag});
    }
    std::sort(regexKeys.begin(), regexKeys.end());
    std::vector<std::uint32_t> regexKeyHashes;
    for (const auto& [hash, index] : regexKeys) {
        regexKeyHashes.push_back(hash);
        set.m_regexKeyRules.push_back(index);
    }
    set.m_regexKeys = GramIndex(regexKeyHashes, 0);

    pending = PendingSet();
}

void UrlRuleStorageWriter::FillFlags()
{
    UrlRuleStorage& storage = *m_storage;
    storage.m_longFlags.assign(std::max(LeastFlagSlots, std::bit_ceil(m_longFlags.size() * FlagSlotsPerGram)), 0);
    storage.m_longShift = ShiftFor(storage.m_longFlags.size());
    for (const GramFlag& entry : m_longFlags) {
        storage.m_longFlags[UrlRuleStorage::LongFlagSlot(entry.hash, storage.m_longShift)] |= entry.flags;
    }
    for (const GramFlag& entry : m_shortFlags) {
        storage.m_shortFlags[UrlRuleStorage::ShortFlagSlot(entry.hash)] |= entry.flags;
    }
    m_longFlags = std::vector<GramFlag>();
    m_shortFlags = std::vector<GramFlag>();
}

void UrlRuleStorageWriter::Seal()
{
    oxa::Check(!m_sealed);
    m_sealed = true;
    for (std::size_t kind = 0; kind < RuleSetCount; ++kind) {
        SealSet(static_cast<RuleSetKind>(kind));
    }
    FillFlags();
}

} // namespace wz::anti_banner::rule_processing
