/*
 * Runs single filter lines through CssRulesHost and checks the RuleParseResult, the trace records
 * and what the CSS storage gives back. The table suite compares result and warnings, with a fresh
 * host for each row. The fixture tests after it load several lines into one host and then ask for
 * the common selectors and for those of a page, so a later line can change what an earlier one
 * stored.
 */
#include "css_test_host.h"
#include "host/tracer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace wz::tests {
namespace {

using host::TraceRecord;
using oxa::trace_level::Warning;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One row of the table. An empty warnings list is a claim too: the line must then leave no record
// at all.
struct LineCase
{
    std::string_view line;
    RuleParseResult result;
    // Warnings written for the line; each names it whole where a text ends in ": ".
    std::vector<std::string> warnings;

    friend std::ostream& operator<<(std::ostream& stream, const LineCase& value)
    {
        return stream << '"' << value.line << '"';
    }
};

class ElementHidingLines : public ::testing::TestWithParam<LineCase>
{
protected:
    CssRulesHost m_host;
};

TEST_P(ElementHidingLines, AreTakenRejectedOrHandedBack)
{
    const auto& [line, result, warnings] = GetParam();
    // Has to be set before Parse. It applies to every row, so a domain list naming bad.example
    // fails in the normalizer with result 0x80000046, even when a good domain stands before it.
    m_host.normalizer.refused = {"bad.example"};
    EXPECT_EQ(m_host.Parse(line), result);

    std::vector<TraceRecord> expected;
    expected.reserve(warnings.size());
    for (const auto& text : warnings) {
        // Completes a text that ends in ": " with the line itself: for the line "##", "Empty
        // selector in rule: " becomes "Empty selector in rule: ##". "Empty domain name in rule"
        // lacks that ending and is compared as it stands.
        expected.push_back({Warning, text.ends_with(": ") ? text + std::string(line) : text});
    }
    // The whole list is compared, so a missing, extra or reordered warning fails the row.
    EXPECT_EQ(m_host.TakeRecords(), expected);
}

constexpr auto Accepted = RuleParseResult::Accepted;
constexpr auto Error = RuleParseResult::Error;
constexpr auto NotElementHiding = RuleParseResult::NotElementHiding;
constexpr auto NotSupported = RuleParseResult::NotSupported;

// The UTF-8 rows test form only: a lead byte needs its number of continuation bytes. Overlong
// \xC0\xAF, surrogate \xED\xA0\x80 and \xF7\xBF\xBF\xBF, above U+10FFFF, therefore pass, while
// \xE2\x82 lacks its third byte and \xF8 does not count as a lead byte. The row joining
// bad.example to \xFF expects just the domain warnings, which fixes the order: domains are checked
// before the selector. NotElementHiding rows expect no warning, because such a line still goes to
// the URL parser.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ElementHidingLines,
    ::testing::Values(
        LineCase{"##.ad", Accepted, {}}, LineCase{"a.example##.ad", Accepted, {}},
        LineCase{"a.example#@#.ad", Accepted, {}}, LineCase{"#@#.ad", Accepted, {}},
        LineCase{"~a.example,B.example##div[id=\"x\"] > a", Accepted, {}},
        // Every byte a domain list may start with.
        LineCase{"-a.example##.x", Accepted, {}}, LineCase{".a.example##.x", Accepted, {}},
        LineCase{"%61.example##.x", Accepted, {}}, LineCase{"_a.example##.x", Accepted, {}},
        LineCase{"9.example##.x", Accepted, {}}, LineCase{"\xC3\xA9t\xC3\xA9.example##.x", Accepted, {}},
        // A closing separator in the list is allowed.
        LineCase{"a.example,##.x", Accepted, {}},
        // A CR at the end belongs to the selector.
        LineCase{"##.ad\r", Accepted, {}},

        // Lines that open a URL rule, whatever they hold.
        LineCase{"", NotElementHiding, {}}, LineCase{"|a.example##.x", NotElementHiding, {}},
        LineCase{",a.example##.x", NotElementHiding, {}}, LineCase{"@@a.example##.x", NotElementHiding, {}},
        LineCase{"/ads/##", NotElementHiding, {}}, LineCase{"*.a.example##.x", NotElementHiding, {}},
        LineCase{"&a##.x", NotElementHiding, {}}, LineCase{" ##.x", NotElementHiding, {}},
        LineCase{"a.example/ads.js", NotElementHiding, {}}, LineCase{"a.example#.x", NotElementHiding, {}},
        LineCase{"#.x", NotElementHiding, {}}, LineCase{"a.example#@.x", NotElementHiding, {}},

        LineCase{"a.example##", Error, {"Empty selector in rule: "}},
        LineCase{"##", Error, {"Empty selector in rule: "}}, LineCase{"#@#", Error, {"Empty selector in rule: "}},
        LineCase{"a.example#@#", Error, {"Empty selector in rule: "}},
        // The first exception separator is the separator, though a hiding one comes first.
        LineCase{"a.example##.x#@#", Error, {"Empty selector in rule: "}},
        LineCase{"a.example,,b.example##.x", Error, {"Empty domain name in rule", "Rule has invalid domain: "}},
        LineCase{"a.*.example##.x", Error, {"Invalid domain name a.*.example", "Rule has invalid domain: "}},
        LineCase{"~##.x", Error, {"Rule has no domain after prefix: "}},
        LineCase{"a.example,bad.example#@#.x",
                 Error,
                 {"Can't normalize domain bad.example result 0x80000046", "Can't normalize domain from rule: "}},

        // Selectors must be UTF-8 in form.
        LineCase{"##\xE2\x82\xAC", Accepted, {}}, LineCase{"##\xF0\x9F\x98\x80", Accepted, {}},
        LineCase{"##\xC0\xAF", Accepted, {}}, LineCase{"##\xED\xA0\x80", Accepted, {}},
        LineCase{"##\xF7\xBF\xBF\xBF", Accepted, {}},
        LineCase{"##.ad\xC3", Error, {"Selector is not a valid UTF-8 string: "}},
        LineCase{"##\xE2\x82", Error, {"Selector is not a valid UTF-8 string: "}},
        LineCase{"##\xF0\x9F\x98", Error, {"Selector is not a valid UTF-8 string: "}},
        LineCase{"##\x80.ad", Error, {"Selector is not a valid UTF-8 string: "}},
        LineCase{"##\xC3(", Error, {"Selector is not a valid UTF-8 string: "}},
        LineCase{"##\xE2\x82(", Error, {"Selector is not a valid UTF-8 string: "}},
        LineCase{"##\xE2\xC3\xA9", Error, {"Selector is not a valid UTF-8 string: "}},
        LineCase{"##\xF8\x88\x80\x80\x80", Error, {"Selector is not a valid UTF-8 string: "}},
        LineCase{"##\xFF", Error, {"Selector is not a valid UTF-8 string: "}},
        LineCase{"bad.example##\xFF",
                 Error,
                 {"Can't normalize domain bad.example result 0x80000046", "Can't normalize domain from rule: "}},

        LineCase{"a.example##x -abp-properties", NotSupported, {"Extended css rule (-abp-properties) skipped: "}},
        LineCase{"#@#[-abp-properties='x']", NotSupported, {"Extended css rule (-abp-properties) skipped: "}}));

class ElementHidingRules : public ::testing::Test
{
protected:
    void Load(const std::vector<std::string_view>& lines)
    {
        for (const auto line : lines) {
            // A failed expectation prints the line and lets the loop go on, so one run reports
            // each line that was not accepted.
            EXPECT_EQ(m_host.Parse(line), RuleParseResult::Accepted) << line;
        }
    }

    CssRulesHost m_host;
};

TEST_F(ElementHidingRules, KeepTheSelectorAsWritten)
{
    // The third line is cut at its first "##"; the later one, inside the quotes, stays in the
    // selector. The common selectors are expected in byte order, not in load order: '.' is 0x2E,
    // 'd' is 0x64 and the euro sign starts with 0xE2.
    Load({"##div[class^=\"ad \"] ~ p", "##.ad\r", "a.example##a[href*=\"#x##y\"]", "##\xE2\x82\xAC"});
    EXPECT_THAT(m_host.Storage().GetCommonSelectors(), ElementsAre(".ad\r", "div[class^=\"ad \"] ~ p", "\xE2\x82\xAC"));
    EXPECT_THAT(m_host.PageSelectors("http://a.example/", true), ElementsAre("a[href*=\"#x##y\"]"));
}

TEST_F(ElementHidingRules, FileTheSelectorUnderItsNormalizedDomains)
{
    // Domains are stored in lower case and cover their subdomains, so c.a.example gets ".x". The
    // exclusion of b.a.example wins over the wider a.example, and a rule with an included domain
    // is not common.
    Load({"A.Example,~B.A.Example##.x"});
    EXPECT_THAT(m_host.PageSelectors("http://c.a.example/", false), ElementsAre(".x"));
    EXPECT_THAT(m_host.PageSelectors("http://b.a.example/", false), IsEmpty());
    EXPECT_THAT(m_host.Storage().GetCommonSelectors(), IsEmpty());
}

TEST_F(ElementHidingRules, TakeTheFirstExceptionSeparatorBeforeAnyHidingOne)
{
    // Searching for "#@#" first cuts the second line into the domain list "##.a" and the selector
    // ".b". Searching for "##" first would give a hiding rule for ".a#@#.b" and leave ".b" common.
    Load({"##.b", "##.a#@#.b"});
    // The second line excepts ".b" on the site "##.a": the selector is common no more.
    EXPECT_THAT(m_host.Storage().GetCommonSelectors(), IsEmpty());
    EXPECT_THAT(m_host.PageSelectors("http://a.example/", true), ElementsAre(".b"));
}

TEST_F(ElementHidingRules, StoreNothingOfARejectedOrSkippedLine)
{
    m_host.normalizer.refused = {"bad.example"};
    // The good domain comes before the refused one on purpose: a parser that stored domains as it
    // went would leave ".x" on a.example.
    for (const std::string_view line : {"a.example,bad.example##.x", "##.y\xC3", "##x -abp-properties",
                                        "a.example,bad.example#@#.z", "a.example#@#[-abp-properties]"}) {
        EXPECT_NE(m_host.Parse(line), RuleParseResult::Accepted) << line;
    }
    // Loaded after the rejected lines to expose leftovers. Had the exception for ".z" been kept in
    // part, ".z" would no longer be a common selector.
    Load({"##.z", "a.example##.q"});
    EXPECT_THAT(m_host.Storage().GetCommonSelectors(), ElementsAre(".z"));
    // With true as second argument the page gets ".q" but not the common ".z".
    EXPECT_THAT(m_host.PageSelectors("http://a.example/", true), ElementsAre(".q"));
}

} // namespace
} // namespace wz::tests
