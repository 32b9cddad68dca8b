/*
 * Drives FilterRuleParser one line at a time and records what it sends on: URL rules go to a
 * RecordingSink, element-hiding rules to a CssRuleStorage, warnings to a Tracer. The URL rule
 * table checks one line per fresh parser. The LineDispatch tests send several lines through the
 * same parser, to check which parser gets a line and that no options carry over from one rule to
 * the next.
 */
#include "../rules_test_host.h"
#include "host/tracer.h"
#include "oxa/tracer.h"
#include "services/anti_banner/rules_provider/parsing/filter_rule_parser.h"
#include "services/anti_banner/rules_provider/rules/css_rule_storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::anti_banner::rule_processing::ContentMask;
using wz::anti_banner::rule_processing::CssRuleStorage;
using wz::anti_banner::rule_processing::DestinationType;
using wz::anti_banner::rule_processing::FilterRuleParser;
using wz::anti_banner::rule_processing::RegexPointer;
using wz::anti_banner::rule_processing::RuleParseResult;
using wz::anti_banner::rule_processing::UrlRuleAttributes;
using wz::anti_banner::rule_processing::UrlRuleSink;

// The mask of a rule that names no content type: 0x0001 + 0x0002 + 0x0008 + 0x0040 + 0x0080 +
// 0x0100 + 0x0800. Popup, document and the element-hiding bits are not in it.
constexpr ContentMask Default = 0x09CB;
constexpr auto All = DestinationType::AllRequests;
constexpr auto Third = DestinationType::ThirdPartyRequests;
constexpr auto Same = DestinationType::SameHostRequests;
constexpr bool Exception = true;
constexpr bool Blocking = false;

// A comparable copy of one call to the sink. A regular expression is held as its source text,
// since the compiled object would not compare by content.
struct StoredRule
{
    bool isException;
    bool isRegex;
    std::string text;
    ContentMask mask;
    DestinationType destination;
    // Domains as the parser delivers them: in lower case, without "~", and sorted, so
    // "b.example|a.example|" gives a.example, b.example. A second domain option replaces the first
    // instead of adding to it.
    std::vector<std::string> include;
    std::vector<std::string> exclude;

    // Compares the vectors element by element, so the order of domains in an expected rule counts.
    friend bool operator==(const StoredRule&, const StoredRule&) = default;
    // Prints every field, so a failed match shows which one differs. The mask comes out in
    // decimal: 0x09CB reads 2507.
    friend std::ostream& operator<<(std::ostream& stream, const StoredRule& rule)
    {
        stream << (rule.isException ? "exception " : "") << (rule.isRegex ? "regex " : "pattern ") << rule.text
               << " mask=" << rule.mask << " destination=" << static_cast<int>(rule.destination) << " include=";
        for (const auto& domain : rule.include) {
            stream << domain << ' ';
        }
        stream << "exclude=";
        for (const auto& domain : rule.exclude) {
            stream << domain << ' ';
        }
        return stream;
    }
};

// The defaults describe a rule without options, so a row spells out only what its options change.
// The text is the stored form, not the pattern as written in the line.
StoredRule Pattern(bool isException, std::string text, ContentMask mask = Default, DestinationType destination = All,
                   std::vector<std::string> include = {}, std::vector<std::string> exclude = {})
{
    return {isException, false, std::move(text), mask, destination, std::move(include), std::move(exclude)};
}

StoredRule Regex(bool isException, std::string text, ContentMask mask = Default)
{
    return {isException, true, std::move(text), mask, All, {}, {}};
}

// Keeps both kinds of rule in one vector in call order, so a test can check number, order and kind
// together.
class RecordingSink final : public UrlRuleSink
{
public:
    void AddPatternRule(bool isException, std::string_view pattern, UrlRuleAttributes attributes) override
    {
        // The view is copied into a string, because the record is read after the call has
        // returned.
        rules.push_back({isException, false, std::string(pattern), attributes.mask, attributes.destination,
                         attributes.domains.include, attributes.domains.exclude});
    }
    void AddRegexRule(bool isException, RegexPointer expression, UrlRuleAttributes attributes) override
    {
        rules.push_back({isException, true, expression->str(), attributes.mask, attributes.destination,
                         attributes.domains.include, attributes.domains.exclude});
    }

    std::vector<StoredRule> rules;
};

// Deliberately not derived from ::testing::Test. The fixtures below add Test or TestWithParam
// themselves, and deriving here as well would give them two Test bases.
class ParserTest
{
protected:
    wz::host::Tracer m_tracer;
    wz::tests::FakeNormalizer m_normalizer;
    RecordingSink m_sink;
    std::shared_ptr<CssRuleStorage> m_css = std::make_shared<CssRuleStorage>();
    // Must stay the last member: members are built in declaration order, and the parser is handed
    // the tracer, the normalizer, the sink and the storage pointer. Declared earlier, it would
    // receive an m_css that is not built yet.
    FilterRuleParser m_parser{&m_tracer, m_normalizer, m_sink, m_css};

    // Returns the texts in trace order and fails the test for a record of another level, so
    // callers need compare texts only.
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_tracer.Records()) {
            EXPECT_EQ(record.level, oxa::trace_level::Warning) << record.text;
            texts.push_back(record.text);
        }
        return texts;
    }
};

// One row: a line and all that it must cause. Without a rule the sink has to stay empty, which
// holds for Error as well as NotSupported.
struct UrlRuleCase
{
    std::string_view line;
    RuleParseResult result;
    std::optional<StoredRule> rule;
    std::vector<std::string> warnings;

    friend std::ostream& operator<<(std::ostream& stream, const UrlRuleCase& parsed)
    {
        return stream << '"' << parsed.line << '"';
    }
};

constexpr auto Accepted = RuleParseResult::Accepted;
constexpr auto Error = RuleParseResult::Error;
constexpr auto NotSupported = RuleParseResult::NotSupported;

std::vector<UrlRuleCase> UrlRuleCases()
{
    // Named types add up: stylesheet, xmlhttprequest, media and font give 0x0002 + 0x0040 + 0x0080
    // + 0x0100 = 0x01C2. A "~" type alone is taken from the default, 0x09CB - 0x0001 = 0x09CA.
    // When nothing remains, as in "image,~image", the default applies again. Unsupported types are
    // dropped if a supported one is left, so "$popup,image" gives 0x0008 but "$popup" is skipped.
    // Types such as elemhide need an exception rule: there the three give 0xE000, while a blocking
    // rule with elemhide alone is an error.
    return {
        // The exception prefix, and where the options start.
        {"@@", Error, std::nullopt, {"Empty whitelist rule without attributes: @@"}},
        {"@@$document", Accepted, Pattern(Exception, "*", 0x1000), {}},
        {"ad$", Error, std::nullopt, {"Empty attributes found: ad$"}},
        {"$third-party", Accepted, Pattern(Blocking, "*", Default, Third), {}},
        {"ad$foo$script", Accepted, Pattern(Blocking, "*ad$foo*", 0x0001), {}},
        // Regular expressions: a closing slash at the end of the line, or before the last '$'.
        {"/ads$/", Accepted, Regex(Blocking, "ads$"), {}},
        {"/banner/$script", Accepted, Regex(Blocking, "banner", 0x0001), {}},
        {"@@/banner/$script", Accepted, Regex(Exception, "banner", 0x0001), {}},
        {"/banner/*$script", Accepted, Pattern(Blocking, "*/banner/*", 0x0001), {}},
        {"//", Error, std::nullopt, {"Rule with empty regex: //"}},
        {"/", Error, std::nullopt, {"Rule with empty regex: /"}},
        {"/(ad/", Error, std::nullopt, {"Invalid regex syntax: /(ad/"}},
        {"/\xC3\xA9/", Error, std::nullopt, {"Regex contain non-ascii symbols: /\xC3\xA9/"}},
        // Options: the attribute table.
        {"||site.example^$third-party,~third-party",
         Error,
         std::nullopt,
         {"Both thirdparty and ~thirdparty specified"}},
        {"ad$third-party,third-party", Accepted, Pattern(Blocking, "*ad*", Default, Third), {}},
        {"ad$~third-party", Accepted, Pattern(Blocking, "*ad*", Default, Same), {}},
        {"ad$Third-Party", Accepted, Pattern(Blocking, "*ad*", Default, Third), {}},
        {"$sitekey=abc", Error, std::nullopt, {"Attribute with sitekey is ignored"}},
        {"$~sitekey", Error, std::nullopt, {"Attribute with sitekey is ignored"}},
        {"$match-case", Error, std::nullopt, {"Match-case attribute not supported"}},
        {"$~match-case", Accepted, Pattern(Blocking, "*"), {}},
        {"$collapse", Accepted, Pattern(Blocking, "*"), {}},
        {"$~collapse", Accepted, Pattern(Blocking, "*"), {}},
        {"ad$domain", Error, std::nullopt, {"Attribute value required for domain: ad$domain"}},
        {"ad$~domain=a.example", Error, std::nullopt, {"Invalid ~domain attribute"}},
        {"ad$domain=", Error, std::nullopt, {"Empty attribute value: ad$domain="}},
        {"ad$script=", Error, std::nullopt, {"Empty attribute value: ad$script="}},
        {"ad$script=1", Error, std::nullopt, {"Unexpected attribute value: ad$script=1"}},
        {"ad$third-party=1", Error, std::nullopt, {"Unexpected attribute value: ad$third-party=1"}},
        {"ad$Foo", Error, std::nullopt, {"Invalid attribute: foo"}},
        {"ad$csp=script-src", Error, std::nullopt, {"Invalid attribute: csp"}},
        {"ad$,script", Error, std::nullopt, {"Invalid attribute: "}},
        {"ad$script,,image", Error, std::nullopt, {"Invalid attribute: "}},
        {"ad$~", Error, std::nullopt, {"Invalid attribute: "}},
        {"ad$script,", Accepted, Pattern(Blocking, "*ad*", 0x0001), {}},
        // Options: the content types.
        {"ad$~script", Accepted, Pattern(Blocking, "*ad*", 0x09CA), {}},
        {"ad$image,~script", Accepted, Pattern(Blocking, "*ad*", 0x0008), {}},
        {"ad$image,~image", Accepted, Pattern(Blocking, "*ad*", Default), {}},
        {"ad$background,xbl,dtd,other", Accepted, Pattern(Blocking, "*ad*", 0x0808), {}},
        {"ad$stylesheet,xmlhttprequest,media,font", Accepted, Pattern(Blocking, "*ad*", 0x01C2), {}},
        {"$POPUP", NotSupported, std::nullopt, {"Rule with unsupported content types skipped: $POPUP"}},
        {"ad$object,subdocument,object-subrequest,ping",
         NotSupported,
         std::nullopt,
         {"Rule with unsupported content types skipped: ad$object,subdocument,object-subrequest,ping"}},
        {"$popup,image", Accepted, Pattern(Blocking, "*", 0x0008), {}},
        {"||site.example^$elemhide",
         Error,
         std::nullopt,
         {"Blacklist rule without valid content type: ||site.example^$elemhide"}},
        {"@@||site.example^$elemhide,generichide,genericblock",
         Accepted,
         Pattern(Exception, "|site.example^*", 0xE000),
         {}},
        {"@@||site.example^$document,script", Accepted, Pattern(Exception, "|site.example^*", 0x1001), {}},
        {"@@ad$popup", NotSupported, std::nullopt, {"Rule with unsupported content types skipped: @@ad$popup"}},
        // Domain lists.
        {"ads$domain=A.example|~b.a.example,script",
         Accepted,
         Pattern(Blocking, "*ads*", 0x0001, All, {"a.example"}, {"b.a.example"}),
         {}},
        {"ads$domain=b.example|a.example|",
         Accepted,
         Pattern(Blocking, "*ads*", Default, All, {"a.example", "b.example"}),
         {}},
        {"ads$domain=a.example,domain=b.example",
         Accepted,
         Pattern(Blocking, "*ads*", Default, All, {"b.example"}),
         {}},
        {"ads$domain=|a.example",
         Error,
         std::nullopt,
         {"Empty domain name in rule", "Rule has invalid domain: ads$domain=|a.example"}},
        {"ads$domain=a.example|~", Error, std::nullopt, {"Rule has no domain after prefix: ads$domain=a.example|~"}},
        {"ads$domain=*.a.example",
         Error,
         std::nullopt,
         {"Invalid domain name *.a.example", "Rule has invalid domain: ads$domain=*.a.example"}},
        {"ads$domain=a..example",
         Error,
         std::nullopt,
         {"Can't normalize domain a..example result 0x80000046",
          "Can't normalize domain from rule: ads$domain=a..example"}},
        // Patterns.
        {"ad", Accepted, Pattern(Blocking, "*ad*"), {}},
        {"*", Accepted, Pattern(Blocking, "*"), {}},
        {"|abc", Accepted, Pattern(Blocking, "abc*"), {}},
        {"abc|", Accepted, Pattern(Blocking, "*abc"), {}},
        {"|http://a.example/|", Accepted, Pattern(Blocking, "http://a.example/"), {}},
        {"||Ads.Site.example^", Accepted, Pattern(Blocking, "|ads.site.example^*"), {}},
        {"||ads.example", Accepted, Pattern(Blocking, "|ads.example*"), {}},
        {"/banner/*", Accepted, Pattern(Blocking, "*/banner/*"), {}},
        {"*/BANNER/", Accepted, Pattern(Blocking, "*/banner/*"), {}},
        {"|", Error, std::nullopt, {"Pattern syntax error: |"}},
        {"||", Error, std::nullopt, {"Pattern syntax error: ||"}},
        {"||/ads",
         Error,
         std::nullopt,
         {"Empty domain part in pattern|/ads*", "Invalid domain part in pattern: ||/ads"}},
        {"||bad..example^",
         Error,
         std::nullopt,
         {"Can't normalize domain bad..example result 0x80000046", "Invalid domain part in pattern: ||bad..example^"}},
        {"a b", Error, std::nullopt, {"Pattern contain invalid characters: a b"}},
        {"ad\x80", Error, std::nullopt, {"Pattern contain invalid characters: ad\x80"}},
        {"ad{1}", Error, std::nullopt, {"Pattern contain invalid characters: ad{1}"}},
        {"/ad#@x", Error, std::nullopt, {"Pattern contain invalid characters: /ad#@x"}},
        {"|ad##x", Error, std::nullopt, {"Pattern contain invalid characters: |ad##x"}},
        {"/ad#x#@", Accepted, Pattern(Blocking, "*/ad#x#@*"), {}},
        {"/ad#", Accepted, Pattern(Blocking, "*/ad#*"), {}},
        // A CR stays in the line, and no URL rule holds one.
        {"||ads.example^\r", Error, std::nullopt, {"Pattern contain invalid characters: ||ads.example^\r"}},
    };
}

// Every row gets its own parser, sink and tracer, so rows cannot influence each other and may be
// reordered.
class UrlRuleParsing : public ParserTest, public ::testing::TestWithParam<UrlRuleCase>
{};

TEST_P(UrlRuleParsing, StoresOrRejectsTheRuleAsTheTableSays)
{
    const UrlRuleCase& rule = GetParam();
    EXPECT_EQ(m_parser.ParseFilterLine(rule.line), rule.result);
    // Exactly one rule must have arrived, equal in all fields.
    if (rule.rule) {
        EXPECT_THAT(m_sink.rules, ElementsAre(*rule.rule));
    } else {
        EXPECT_THAT(m_sink.rules, IsEmpty());
    }
    // Order matters here: where a domain is refused, the detailed reason comes first and the text
    // that names the line second.
    EXPECT_EQ(Warnings(), rule.warnings);
}

INSTANTIATE_TEST_SUITE_P(FilterRuleParser, UrlRuleParsing, ::testing::ValuesIn(UrlRuleCases()));

class LineDispatch : public ParserTest, public ::testing::Test
{};

TEST_F(LineDispatch, IgnoresBlankLinesCommentsAndHeaders)
{
    // The last two lines hold "##" and would be hiding rules if the first byte were not looked at
    // before the separator. Accepted means here that there is nothing to complain about, not that
    // a rule was stored.
    for (const std::string_view line : {"", "! *** easylist ***", "[Adblock Plus 2.0]", "!##.ad", "[##.ad"}) {
        EXPECT_EQ(m_parser.ParseFilterLine(line), Accepted) << line;
    }
    EXPECT_THAT(m_sink.rules, IsEmpty());
    EXPECT_THAT(m_css->GetCommonSelectors(), IsEmpty());
    EXPECT_THAT(Warnings(), IsEmpty());
}

TEST_F(LineDispatch, GivesElementHidingLinesToTheirParserAndTheRestToTheUrlParser)
{
    // Of these lines only those with a separator reach the CSS storage. "ads.example" has none and
    // is handed back to the URL parser. A line that fails as a hiding rule, such as "a.example##",
    // is not tried again as a URL rule: it leaves a single warning.
    EXPECT_EQ(m_parser.ParseFilterLine("##.ad"), Accepted);
    EXPECT_EQ(m_parser.ParseFilterLine("a.example##.promo"), Accepted);
    EXPECT_EQ(m_parser.ParseFilterLine("a.example##"), Error);
    // No element-hiding line starts with '|' or '@', whatever follows.
    EXPECT_EQ(m_parser.ParseFilterLine("|ads##x"), Error);
    EXPECT_EQ(m_parser.ParseFilterLine("@@||ads.example^"), Accepted);
    EXPECT_EQ(m_parser.ParseFilterLine("ads.example"), Accepted);

    EXPECT_THAT(m_css->GetCommonSelectors(), ElementsAre(".ad"));
    EXPECT_THAT(m_sink.rules, ElementsAre(Pattern(Exception, "|ads.example^*"), Pattern(Blocking, "*ads.example*")));
    EXPECT_THAT(Warnings(),
                ElementsAre("Empty selector in rule: a.example##", "Pattern contain invalid characters: |ads##x"));
}

TEST_F(LineDispatch, ResetsTheOptionsForEveryRule)
{
    // Fills mask, destination and domains. The next line fails while its domain is read, so "c"
    // shows that options of neither a stored nor a failed rule remain.
    EXPECT_EQ(m_parser.ParseFilterLine("a$script,third-party,domain=a.example"), Accepted);
    EXPECT_EQ(m_parser.ParseFilterLine("b$domain=b..example"), Error);
    EXPECT_EQ(m_parser.ParseFilterLine("c"), Accepted);
    EXPECT_THAT(m_sink.rules,
                ElementsAre(Pattern(Blocking, "*a*", 0x0001, Third, {"a.example"}), Pattern(Blocking, "*c*")));
}

TEST_F(LineDispatch, NormalizesThePatternDomainWithItsWildcards)
{
    // The domain part ends before '^' and is passed on with its capitals; the stored pattern has
    // the normalized form. The second line has no '^', so the '*' added at its end goes along as
    // "ads.example*". This is why '*' has to be passed as an allowed wildcard.
    EXPECT_EQ(m_parser.ParseFilterLine("||ADS.*.example^"), Accepted);
    EXPECT_EQ(m_parser.ParseFilterLine("||ads.example"), Accepted);
    const auto calls = m_normalizer.DomainCalls();
    // An ASSERT, since the lines after it index the first two calls.
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].domain, "ADS.*.example");
    EXPECT_EQ(calls[1].domain, "ads.example*");
    for (const auto& call : calls) {
        EXPECT_EQ(call.wildcards, u"*");
        EXPECT_EQ(call.mode, 0U);
    }
    EXPECT_THAT(m_sink.rules, ElementsAre(Pattern(Blocking, "|ads.*.example^*"), Pattern(Blocking, "|ads.example*")));
}

} // namespace
