// Element-hiding lines through their parser into one CSS rule storage, with the stand-in host's
// domain normalizer, and one page's selectors out of it. Every line of the input but the last is a
// rule; the last line is the page's URL (one that the framework's parser rejects counts as a page
// without a host).
//
// Properties: a line is handed back to the URL-rule parser exactly when it cannot start a domain
// list or holds no separator, and then nothing is traced; an accepted line traces nothing, a
// rejected or skipped one traces why; a skipped selector holds the extended-CSS marker and an
// accepted one is UTF-8 in form. The storage answers as a plain model of the accepted rules says:
// the common selectors are the domain-less hiding selectors that no exception names, ascending;
// a page gets the other hiding selectors whose rules apply there, the domain-less ones only where
// common selectors apply, minus every exception that applies there.
#include "fuzz/check.h"
#include "host/tracer.h"
#include "host/url_text_normalizer.h"
#include "internal/oxa/network/url_syntax.h"
#include "services/anti_banner/rules_provider/parsing/domain_list_parser.h"
#include "services/anti_banner/rules_provider/parsing/element_hiding_rule_parser.h"
#include "services/anti_banner/rules_provider/parsing/rule_parse_result.h"
#include "services/anti_banner/rules_provider/rules/css_rule_storage.h"
#include "services/anti_banner/rules_provider/rules/domain_restriction.h"
#include "services/anti_banner/rules_provider/rules/search_context.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using wz::anti_banner::rule_processing::CssRuleStorage;
using wz::anti_banner::rule_processing::DomainListParser;
using wz::anti_banner::rule_processing::DomainRestriction;
using wz::anti_banner::rule_processing::ElementHidingRuleParser;
using wz::anti_banner::rule_processing::RuleParseResult;
using wz::anti_banner::rule_processing::SearchHints;
using wz::anti_banner::rule_processing::SelectorSet;
using wz::fuzz::Require;

constexpr char LineFeed = '\n';
constexpr std::string_view ExceptionSeparator = "#@#";
constexpr std::string_view HidingSeparator = "##";
constexpr std::string_view ExtendedCssMarker = "-abp-properties";
constexpr std::string_view DomainListStarts = ".-%_~#";
constexpr unsigned char FirstNonAscii = 0x80;
constexpr int MaxUtf8Length = 4;

bool IsAsciiAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

struct Rule
{
    bool isException;
    DomainRestriction domains;
    std::string selector;
};

bool MayStartDomainList(std::string_view line)
{
    if (line.empty()) {
        return false;
    }
    const char first = line.front();
    return static_cast<unsigned char>(first) >= FirstNonAscii || IsAsciiAlphanumeric(first) ||
           DomainListStarts.find(first) != std::string_view::npos;
}

// A UTF-8 sequence announces its length in the leading one bits of its first byte.
bool IsUtf8InForm(std::string_view text)
{
    for (std::size_t index = 0; index < text.size();) {
        const int ones = std::countl_one(static_cast<unsigned char>(text[index]));
        if (ones == 1 || ones > MaxUtf8Length) {
            return false;
        }
        const std::size_t length = ones == 0 ? 1 : static_cast<std::size_t>(ones);
        if (length > text.size() - index) {
            return false;
        }
        for (std::size_t next = index + 1; next < index + length; ++next) {
            if (std::countl_one(static_cast<unsigned char>(text[next])) != 1) {
                return false;
            }
        }
        index += length;
    }
    return true;
}

// The rule as the parser must have read it, for an accepted line.
Rule ReadAccepted(std::string_view line, const DomainListParser& domains)
{
    Rule rule{};
    std::size_t separator = line.find(ExceptionSeparator);
    std::size_t selector = separator + ExceptionSeparator.size();
    rule.isException = separator != std::string_view::npos;
    if (!rule.isException) {
        separator = line.find(HidingSeparator);
        selector = separator + HidingSeparator.size();
    }
    rule.selector = std::string(line.substr(selector));
    Require(separator == 0 || domains.Parse(line, 0, separator, rule.domains), "an accepted rule's domains parse");
    return rule;
}

bool Matches(const DomainRestriction& domains, const SearchHints& hints)
{
    for (const std::string_view hint : hints) {
        if (std::find(domains.exclude.begin(), domains.exclude.end(), hint) != domains.exclude.end()) {
            return false;
        }
        if (std::find(domains.include.begin(), domains.include.end(), hint) != domains.include.end()) {
            return true;
        }
    }
    return domains.include.empty();
}

bool HasDomains(const Rule& rule)
{
    return !rule.domains.include.empty() || !rule.domains.exclude.empty();
}

std::vector<std::string> ModelCommonSelectors(const std::vector<Rule>& rules, const std::set<std::string>& excepted)
{
    std::set<std::string> common;
    for (const Rule& rule : rules) {
        if (!rule.isException && !HasDomains(rule) && !excepted.contains(rule.selector)) {
            common.insert(rule.selector);
        }
    }
    return {common.begin(), common.end()};
}

SelectorSet ModelPageSelectors(const std::vector<Rule>& rules, const std::set<std::string>& excepted,
                               const SearchHints& hints, bool useCommon)
{
    SelectorSet selectors;
    for (const Rule& rule : rules) {
        if (rule.isException) {
            continue;
        }
        const bool applies = HasDomains(rule)
                                 ? (useCommon || !rule.domains.include.empty()) && Matches(rule.domains, hints)
                                 : useCommon && excepted.contains(rule.selector);
        if (applies) {
            selectors.insert(rule.selector);
        }
    }
    for (const Rule& rule : rules) {
        if (rule.isException && Matches(rule.domains, hints)) {
            selectors.erase(rule.selector);
        }
    }
    return selectors;
}

SearchHints HintsOf(std::string_view url)
{
    try {
        return wz::anti_banner::rule_processing::BuildSearchHints(url);
    } catch (const oxa::network::UrlSyntaxError&) {
        return {};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): libFuzzer hands over bytes.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lastLine = input.rfind(LineFeed);
    const std::string_view rules = lastLine == std::string_view::npos ? std::string_view() : input.substr(0, lastLine);
    const std::string_view page = lastLine == std::string_view::npos ? input : input.substr(lastLine + 1);

    wz::host::Tracer tracer;
    wz::host::UrlTextNormalizer normalizer;
    const auto storage = std::make_shared<CssRuleStorage>();
    ElementHidingRuleParser parser(&tracer, normalizer, storage);
    const DomainListParser domains(nullptr, normalizer, ',');

    std::vector<Rule> accepted;
    std::set<std::string> excepted;
    for (std::size_t begin = 0; !rules.empty() && begin <= rules.size();) {
        const std::size_t end = std::min(rules.find(LineFeed, begin), rules.size());
        const std::string_view line = rules.substr(begin, end - begin);
        begin = end + 1;

        const std::size_t records = tracer.Records().size();
        const RuleParseResult result = parser.Parse(line);
        const bool traced = tracer.Records().size() != records;
        const bool handedBack = !MayStartDomainList(line) || (line.find(ExceptionSeparator) == std::string_view::npos &&
                                                              line.find(HidingSeparator) == std::string_view::npos);
        Require((result == RuleParseResult::NotElementHiding) == handedBack,
                "a line goes back to the URL-rule parser exactly when it cannot be element hiding");
        Require(traced == (result == RuleParseResult::Error || result == RuleParseResult::NotSupported),
                "a rejected or skipped line says why, and only such a line");
        if (result == RuleParseResult::NotSupported) {
            Require(line.find(ExtendedCssMarker) != std::string_view::npos, "only extended CSS is skipped");
        }
        if (result == RuleParseResult::Accepted) {
            Rule rule = ReadAccepted(line, domains);
            Require(!rule.selector.empty() && IsUtf8InForm(rule.selector), "an accepted selector is UTF-8 in form");
            if (rule.isException) {
                excepted.insert(rule.selector);
            }
            accepted.push_back(std::move(rule));
        }
    }

    Require(storage->GetCommonSelectors() == ModelCommonSelectors(accepted, excepted),
            "the common selectors are the domain-less ones that no exception names");
    const SearchHints hints = HintsOf(page);
    for (const bool useCommon : {false, true}) {
        SelectorSet selectors;
        storage->CollectSelectors(hints, useCommon, selectors);
        storage->RemoveExceptions(hints, selectors);
        Require(selectors == ModelPageSelectors(accepted, excepted, hints, useCommon),
                "a page gets the selectors that apply there, minus the exceptions that apply there");
    }
    return 0;
}
