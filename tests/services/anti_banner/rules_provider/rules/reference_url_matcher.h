// A plain matcher of URL rules, written straight from their definition and kept apart from the
// engine's own code: every rule of a set is tried, in list order, with no index and no shortcut
// but the rule filter's own order of tests. It takes the parser's rules as a sink, so that the
// engine and it judge the same rules, and it answers the verdict together with the "found rule"
// records that the engine may write on the way. Where the lookup order leaves a choice (rules
// filed under one gram hash), every rule it allows is offered.
//
// The gram each rule is filed under is chosen here too, against the rules filed before it, as
// the definition says: the lookup order depends on it.
#pragma once

#include "host/host_object.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "services/anti_banner/rules_provider/rules/content_filter.h"
#include "services/anti_banner/rules_provider/rules/domain_restriction.h"
#include "services/anti_banner/rules_provider/rules/search_context.h"
#include "services/anti_banner/rules_provider/rules/url_rule_lookup.h"
#include "services/anti_banner/rules_provider/rules/url_rule_storage.h"
#include "wz/anti_banner/url_analyzer.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace wz::tests {

// Keeps the text of every record at level 700 (info) and below, for the "found rule" records of
// the engine; one thread.
class RecordingTracer final : public host::HostObject<oxa::ITracer>
{
public:
    oxa::result_t GetRecord(std::uint32_t level, char** buffer, std::uint32_t size) noexcept override
    {
        if (level == oxa::trace_level::Grow) {
            m_buffer.resize(size);
            *buffer = m_buffer.data();
            return oxa::result::Ok;
        }
        if (level > oxa::trace_level::Info) {
            return oxa::result::False;
        }
        m_buffer.assign(size, '\0');
        *buffer = m_buffer.data();
        return oxa::result::Ok;
    }
    oxa::result_t Commit(char* buffer, std::uint32_t length) noexcept override
    {
        records.emplace_back(buffer, length);
        return oxa::result::Ok;
    }

    std::vector<std::string> records;

private:
    std::string m_buffer;
};

class ReferenceUrlMatcher final : public anti_banner::rule_processing::UrlRuleSink
{
public:
    using ContentMask = anti_banner::rule_processing::ContentMask;
    using DestinationType = anti_banner::rule_processing::DestinationType;
    using UrlRuleAttributes = anti_banner::rule_processing::UrlRuleAttributes;
    using RegexPointer = anti_banner::rule_processing::RegexPointer;

    // A lookup's "found rule" record: one of `texts`, each a whole record the lookup order allows.
    struct FoundRule
    {
        std::vector<std::string> texts;
    };
    struct Answer
    {
        anti_banner::UrlVerdict verdict = anti_banner::UrlVerdict::NotFound;
        std::vector<FoundRule> found;
    };

    void AddPatternRule(bool isException, std::string_view pattern, UrlRuleAttributes attributes) override
    {
        File(isException, Rule{false, std::string(pattern), nullptr, attributes.mask, attributes.destination,
                               std::move(attributes.domains), 0, 0});
    }
    void AddRegexRule(bool isException, RegexPointer expression, UrlRuleAttributes attributes) override
    {
        File(isException, Rule{true,
                               {},
                               std::move(expression),
                               attributes.mask,
                               attributes.destination,
                               std::move(attributes.domains),
                               0,
                               0});
    }

    std::size_t Rules() const
    {
        std::size_t rules = 0;
        for (const RuleList& set : m_sets) {
            rules += set.rules.size();
        }
        return rules;
    }

    // Whether the engine's "found rule" records are those of `answer`: as many, each one that the
    // lookup order allows.
    static bool SameFoundRules(const Answer& answer, const std::vector<std::string>& records)
    {
        if (records.size() != answer.found.size()) {
            return false;
        }
        for (std::size_t index = 0; index < records.size(); ++index) {
            const auto& allowed = answer.found[index].texts;
            if (std::find(allowed.begin(), allowed.end(), records[index]) == allowed.end()) {
                return false;
            }
        }
        return true;
    }

    // The steps of the checker, in their order. Malformed URLs throw as the search context does.
    Answer Check(IDomainPublicSuffix& publicSuffix, std::string_view url, std::string_view pageUrl,
                 ContentMask requestMask) const
    {
        using anti_banner::UrlVerdict;
        namespace rules = anti_banner::rule_processing;
        Answer answer;
        const std::string_view page = pageUrl.empty() ? url : pageUrl;
        const rules::SearchContext pageContext{rules::BuildSearchHints(page), false};
        const UrlGrams pageGrams(page);
        if (Find(SetOf(PageExceptions), page, pageGrams, pageContext, rules::ContentFilter::Document, true, answer)) {
            answer.verdict = UrlVerdict::BelongsToWhitePage;
            return answer;
        }
        const rules::SearchContext requestContext = rules::BuildSearchContext(publicSuffix, url, pageUrl);
        const UrlGrams requestGrams(url);
        if (Find(SetOf(WhiteList), url, requestGrams, requestContext, requestMask, true, answer)) {
            answer.verdict = UrlVerdict::FoundInWhiteList;
            return answer;
        }
        const bool genericBlock =
            Find(SetOf(PageExceptions), page, pageGrams, pageContext, rules::ContentFilter::GenericBlock, true, answer);
        if (Find(SetOf(BlackList), url, requestGrams, requestContext, requestMask, !genericBlock, answer)) {
            answer.verdict = UrlVerdict::FoundInBlackList;
        }
        return answer;
    }

    // The definition's wildcard match of a stored pattern.
    static bool MatchPattern(std::string_view url, std::string_view pattern)
    {
        constexpr std::size_t NoStar = std::numeric_limits<std::size_t>::max();
        std::size_t u = 0;
        std::size_t p = 0;
        std::size_t star = NoStar;
        std::size_t mark = 0;
        bool anchor = false;
        if (!pattern.empty() && pattern[0] == '|') {
            std::size_t scheme = 0;
            while (scheme < url.size() &&
                   (IsLetterOrDigit(url[scheme]) || url[scheme] == '+' || url[scheme] == '-' || url[scheme] == '.')) {
                ++scheme;
            }
            if (scheme == 0 || scheme + 1 >= url.size() || url[scheme] != ':' || url[scheme + 1] != '/') {
                return false;
            }
            u = scheme + 1;
            while (u < url.size() && url[u] == '/') {
                ++u;
            }
            p = 1;
            star = 0;
            mark = u;
            anchor = true;
        }
        while (u < url.size()) {
            bool mismatch = false;
            if (p < pattern.size() && pattern[p] == '*') {
                star = p;
                mark = u;
                anchor = false;
                ++p;
                continue;
            }
            if (p < pattern.size() && pattern[p] == '^') {
                const auto byte = static_cast<unsigned char>(url[u]);
                if (byte < 0x80 && !IsNonSeparator(url[u])) {
                    ++u;
                    ++p;
                    continue;
                }
                mismatch = true;
            } else if (p < pattern.size()) {
                if (url[u] == pattern[p]) {
                    ++u;
                    ++p;
                    continue;
                }
                mismatch = true;
            } else {
                if (star != NoStar && star == pattern.size() - 1) {
                    return true;
                }
                mismatch = true;
            }
            if (mismatch) {
                if (star == NoStar) {
                    return false;
                }
                mark = mark + 1;
                p = star + 1;
                u = mark;
                if (anchor) {
                    while (u < url.size() &&
                           (IsLetterOrDigit(url[u]) || url[u] == '-' || url[u] == '%' || url[u] == '_')) {
                        ++u;
                    }
                    if (u >= url.size() || url[u] != '.' || u + 1 >= url.size()) {
                        return false;
                    }
                    ++u;
                    mark = u;
                }
            }
        }
        for (; p < pattern.size(); ++p) {
            if (pattern[p] != '*' && pattern[p] != '^') {
                return false;
            }
        }
        return true;
    }

private:
    enum Kind : std::size_t
    {
        BlackList,
        WhiteList,
        PageExceptions,
    };
    static constexpr std::uint32_t LongGram = 8;
    static constexpr std::uint32_t ShortGram = 4;
    static constexpr std::uint32_t Generic = 0;

    struct Rule
    {
        bool isRegex;
        std::string pattern;
        RegexPointer expression;
        ContentMask mask;
        DestinationType destination;
        anti_banner::rule_processing::DomainRestriction domains;
        // The gram length of the index it is filed under (Generic: none) and its gram's hash.
        std::uint32_t gram;
        std::uint32_t key;
    };
    // A set's rules in list order, with the gram each is filed under kept apart, since every
    // request walks them all.
    struct RuleList
    {
        std::vector<Rule> rules;
        std::vector<std::uint32_t> grams;
        std::vector<std::uint32_t> keys;
        std::map<std::uint32_t, std::uint32_t> longCounts;
        std::map<std::uint32_t, std::uint32_t> shortCounts;
    };

    static bool IsLetterOrDigit(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    static bool IsNonSeparator(char c)
    {
        return IsLetterOrDigit(c) || c == '.' || c == '-' || c == '%' || c == '_';
    }
    static bool EndsRun(char c)
    {
        return c == '*' || c == '|' || c == '^';
    }
    static std::uint32_t Step(std::uint32_t hash, char c, std::uint32_t gram)
    {
        return (hash << (32 / gram)) ^ static_cast<unsigned char>(c);
    }

    // Every gram of `text` with its end position, in text order.
    static std::vector<std::pair<std::size_t, std::uint32_t>> Grams(std::string_view text, std::uint32_t gram)
    {
        std::vector<std::pair<std::size_t, std::uint32_t>> grams;
        std::uint32_t hash = 0;
        std::uint32_t run = 0;
        for (std::size_t index = 0; index < text.size(); ++index) {
            if (EndsRun(text[index])) {
                hash = 0;
                run = 0;
                continue;
            }
            hash = Step(hash, text[index], gram);
            if (++run >= gram) {
                grams.emplace_back(index, hash);
            }
        }
        return grams;
    }

    static std::optional<std::uint32_t> ChooseKey(const std::string& pattern, std::uint32_t gram,
                                                  const std::map<std::uint32_t, std::uint32_t>& counts)
    {
        std::optional<std::uint32_t> best;
        std::uint32_t bestCount = 0;
        for (const auto& [position, hash] : Grams(pattern, gram)) {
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

    const RuleList& SetOf(Kind kind) const
    {
        return m_sets[kind];
    }

    void File(bool isException, const Rule& rule)
    {
        namespace rules = anti_banner::rule_processing;
        if (!isException) {
            FileIn(BlackList, rule);
            return;
        }
        if ((rule.mask & rules::PageLevelMask) != 0) {
            FileIn(PageExceptions, rule);
        }
        if ((rule.mask & rules::RequestTypeMask) != 0) {
            FileIn(WhiteList, rule);
        }
    }

    void FileIn(Kind kind, Rule rule)
    {
        RuleList& set = m_sets[kind];
        if (!rule.isRegex) {
            if (const auto key = ChooseKey(rule.pattern, LongGram, set.longCounts)) {
                ++set.longCounts[*key];
                rule.gram = LongGram;
                rule.key = *key;
            } else if (const auto shortKey = ChooseKey(rule.pattern, ShortGram, set.shortCounts)) {
                ++set.shortCounts[*shortKey];
                rule.gram = ShortGram;
                rule.key = *shortKey;
            }
        }
        set.grams.push_back(rule.gram);
        set.keys.push_back(rule.key);
        set.rules.push_back(std::move(rule));
    }

    // The rule filter: domain-specific or generic rules allowed, the destination the request has,
    // the request's kinds, the page's domains and the pattern. Every test is a pure function of
    // its inputs, so the costly domain lists are asked last, of the few rules whose pattern
    // matches.
    static bool Applies(const Rule& rule, std::string_view url,
                        const anti_banner::rule_processing::SearchContext& context, ContentMask requestMask,
                        bool allowGeneric)
    {
        const bool domainSpecific = !rule.domains.include.empty();
        if (!domainSpecific && !allowGeneric) {
            return false;
        }
        if (rule.destination == DestinationType::SameHostRequests && context.isThirdParty) {
            return false;
        }
        if (rule.destination == DestinationType::ThirdPartyRequests && !context.isThirdParty) {
            return false;
        }
        if ((rule.mask & requestMask) == 0) {
            return false;
        }
        if (rule.isRegex) {
            if (!anti_banner::rule_processing::SearchExpression(*rule.expression, url)) {
                return false;
            }
        } else if (!MatchPattern(url, rule.pattern)) {
            return false;
        }
        const bool restricted = domainSpecific || !rule.domains.exclude.empty();
        return !restricted || anti_banner::rule_processing::MatchesDomainRestriction(rule.domains, context.hints);
    }

    static std::string RecordOf(const Rule& rule, std::string_view url, bool isThirdParty)
    {
        namespace rules = anti_banner::rule_processing;
        return "found rule: pattern=" + (rule.isRegex ? rule.expression->str() : rule.pattern) +
               " contentFilter=" + rules::ContentFilterNames(rule.mask) +
               " destinationType=" + rules::DestinationTypeName(rule.destination) +
               " isDomainSpecific=" + (rule.domains.include.empty() ? "0" : "1") + " for url=" + std::string(url) +
               " searchHint: isThirdParty=" + (isThirdParty ? "1" : "0");
    }

    // The grams of a URL, of both lengths: where each first ends, with a bitmap in front, since
    // every rule of a set asks.
    class UrlGrams
    {
    public:
        explicit UrlGrams(std::string_view url)
        {
            for (const std::uint32_t gram : {LongGram, ShortGram}) {
                for (const auto& [position, hash] : Grams(url, gram)) {
                    const std::size_t bit = Bit(gram, hash);
                    m_bitmap[bit / WordBits] |= std::uint64_t{1} << (bit % WordBits);
                    m_first.push_back({gram, hash, position});
                }
            }
            // Sorted by gram and hash, the first position of each first.
            std::sort(m_first.begin(), m_first.end());
        }

        // Where the gram `hash` of length `gram` first ends in the URL; none when the URL lacks
        // it.
        std::optional<std::size_t> FirstEnd(std::uint32_t gram, std::uint32_t hash) const
        {
            const std::size_t bit = Bit(gram, hash);
            if ((m_bitmap[bit / WordBits] >> (bit % WordBits) & 1U) == 0) {
                return std::nullopt;
            }
            const auto found = std::lower_bound(m_first.begin(), m_first.end(), Entry{gram, hash, 0});
            if (found == m_first.end() || found->gram != gram || found->hash != hash) {
                return std::nullopt;
            }
            return found->position;
        }

    private:
        static constexpr std::size_t WordBits = 64;
        static constexpr std::size_t BitmapBits = std::size_t{1} << 16;

        struct Entry
        {
            std::uint32_t gram;
            std::uint32_t hash;
            std::size_t position;

            friend auto operator<=>(const Entry&, const Entry&) = default;
        };

        static std::size_t Bit(std::uint32_t gram, std::uint32_t hash)
        {
            return static_cast<std::uint32_t>((hash ^ gram) * 0x9E3779B1U) >> 16;
        }

        std::array<std::uint64_t, BitmapBits / WordBits> m_bitmap{};
        std::vector<Entry> m_first;
    };

    // Every rule of `set` in list order; the first in the lookup order wins: long-gram rules by
    // the first position of their gram in the URL, then short-gram rules alike, then generic
    // rules and expressions in list order. A rule filed under a gram is met only where the URL
    // holds that gram, as the lookup defines: a pattern that matches holds its gram's bytes in a
    // row, and none of them ends a run.
    static bool Find(const RuleList& set, std::string_view url, const UrlGrams& grams,
                     const anti_banner::rule_processing::SearchContext& context, ContentMask requestMask,
                     bool allowGeneric, Answer& answer)
    {
        using Rank = std::tuple<std::size_t, std::size_t>;
        std::optional<Rank> best;
        std::vector<std::string> texts;
        for (std::size_t index = 0; index < set.rules.size(); ++index) {
            Rank rank;
            const std::uint32_t gram = set.grams[index];
            if (gram != Generic) {
                const auto end = grams.FirstEnd(gram, set.keys[index]);
                if (!end) {
                    continue;
                }
                rank = {gram == LongGram ? 0 : 1, *end};
            } else {
                rank = {set.rules[index].isRegex ? 3 : 2, index};
            }
            const Rule& rule = set.rules[index];
            if ((best && rank > *best) || !Applies(rule, url, context, requestMask, allowGeneric)) {
                continue;
            }
            if (!best || rank < *best) {
                best = rank;
                texts.clear();
            }
            texts.push_back(RecordOf(rule, url, context.isThirdParty));
        }
        if (!best) {
            return false;
        }
        answer.found.push_back({std::move(texts)});
        return true;
    }

    std::array<RuleList, 3> m_sets;
};

} // namespace wz::tests
