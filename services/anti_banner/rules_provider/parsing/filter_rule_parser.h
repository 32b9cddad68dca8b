// The lines of the filter lists: the dispatcher that sets blank lines, comments and headers aside
// and hands element-hiding lines to their parser and every other line to the URL-rule parser,
// which reads the exception prefix, the pattern or regular expression and the options. Accepted
// URL rules go to a sink in list order. Rejected lines are traced at level 500 (warning) without
// their number, which ParseFilterStream adds. One parser per load; one thread.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "oxa/io.h"
#include "oxa/tracer.h"
#include "services/anti_banner/rules_provider/parsing/domain_list_parser.h"
#include "services/anti_banner/rules_provider/parsing/element_hiding_rule_parser.h"
#include "services/anti_banner/rules_provider/parsing/rule_parse_result.h"
#include "services/anti_banner/rules_provider/rules/content_filter.h"
#include "services/anti_banner/rules_provider/rules/css_rule_storage.h"
#include "services/anti_banner/rules_provider/rules/url_rule_storage.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wz::anti_banner::rule_processing {

class FilterRuleParser
{
public:
    // `normalizer` and `urlRules` outlive the parser; element-hiding rules go to `cssRules`.
    FilterRuleParser(oxa::ITracer* tracer, app_core::IUrlTextNormalizer& normalizer, UrlRuleSink& urlRules,
                     std::shared_ptr<CssRuleStorage> cssRules);

    // Accepted for a stored rule and for a blank line, a comment or a header; otherwise what the
    // rule's parser found wrong, traced.
    RuleParseResult ParseFilterLine(std::string_view line);

private:
    enum class Attribute : std::uint8_t
    {
        Domain,
        ThirdParty,
        Collapse,
        MatchCase,
        SiteKey,
    };

    RuleParseResult ParseUrlRule(std::string_view line);
    bool ParseRuleOptions(std::string_view line, std::size_t begin, std::size_t end);
    bool ParseOption(std::string_view line, bool negative, std::string_view name, bool hasValue, std::size_t valueBegin,
                     std::size_t valueEnd);
    bool ApplyAttribute(std::string_view line, Attribute attribute, bool negative, bool hasValue);
    std::optional<std::string> ParsePattern(std::string_view line, std::string_view text) const;
    bool NormalizePatternDomain(std::string_view line, std::string& glob) const;
    RegexPointer ParseRegexRule(std::string_view line, std::string_view text) const;

    oxa::ITracer* m_tracer;
    app_core::IUrlTextNormalizer& m_normalizer;
    DomainListParser m_domainParser;
    UrlRuleSink& m_urlRules;
    std::bitset<256> m_patternCharacters;
    // The options of the rule being parsed.
    DomainRestriction m_domains;
    ContentMask m_mask = 0;
    DestinationType m_destination = DestinationType::AllRequests;
    std::map<std::string, Attribute, std::less<>> m_attributes;
    std::map<std::string, ContentMask, std::less<>> m_contentTypes;
    std::string m_name;
    ElementHidingRuleParser m_elementHiding;
};

// Parses every line of `stream`, numbered from 1, and traces each rejected one with its number.
// True when any line was accepted. Errors of the stream propagate as exceptions.
bool ParseFilterStream(FilterRuleParser& parser, oxa::ITracer* tracer, oxa::IIO* stream);

} // namespace wz::anti_banner::rule_processing
