/*
 * Checks how a domain list inside a rule line becomes sorted lists of included and excluded
 * domains, using the parser directly instead of whole rules. Accepted lists must replace both old
 * lists and write no records; rejected ones must leave both alone and write exact warnings. The
 * remaining tests look at the calls made to the normalizer, at parsing only a part of a line, and
 * at normalizing one domain in place. The host's fake normalizer and tracer supply the evidence.
 */
#include "css_test_host.h"
#include "host/tracer.h"
#include "services/anti_banner/rules_provider/parsing/domain_list_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace wz::tests {
namespace {

using anti_banner::rule_processing::DomainListParser;
using host::TraceRecord;
using oxa::trace_level::Warning;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// As the end position, npos lets the list run to the end of the line.
constexpr std::size_t WholeLine = std::string_view::npos;

class DomainLists : public ::testing::Test
{
protected:
    // Each call gives a new parser on the same tracer and normalizer, so records and calls from
    // several parsers in one test gather in m_host.
    DomainListParser Parser(char separator)
    {
        return DomainListParser(&m_host.tracer, m_host.normalizer, separator);
    }

    CssRulesHost m_host;
};

// A list that must parse, with the expected domains lower-cased, stripped of "~" and sorted. The
// order is by bytes, which puts a name starting with 0xC3 after one starting with "a".
struct ListCase
{
    const char* line;
    char separator;
    std::vector<std::string> include;
    std::vector<std::string> exclude;

    friend std::ostream& operator<<(std::ostream& stream, const ListCase& value)
    {
        return stream << '"' << value.line << "\" split at '" << value.separator << '\'';
    }
};

class AcceptedLists : public DomainLists, public ::testing::WithParamInterface<ListCase>
{};

TEST_P(AcceptedLists, GiveSortedNormalizedDomains)
{
    const auto& [line, separator, include, exclude] = GetParam();
    // Both lists start with an old entry, so appending instead of replacing would show. For
    // "~a.example," the include list must even end up empty.
    DomainRestriction restriction{{"old.example"}, {"old.example"}};
    ASSERT_TRUE(Parser(separator).Parse(line, 0, WholeLine, restriction));
    EXPECT_EQ(restriction.include, include);
    EXPECT_EQ(restriction.exclude, exclude);
    // Success is silent; a warning beside a correct result would still fail the case.
    EXPECT_THAT(m_host.TakeRecords(), IsEmpty());
}

// In "B.Example,~C.b.Example" the "~" sends the second name to the exclude list, and both come out
// in lower case. In the third row z.example stands first but is expected after a.example.
INSTANTIATE_TEST_SUITE_P(
    Lists, AcceptedLists,
    ::testing::Values(
        ListCase{"a.example", ',', {"a.example"}, {}},
        ListCase{"B.Example,~C.b.Example", ',', {"b.example"}, {"c.b.example"}},
        ListCase{
            "z.example|a.example|~y.example|~b.example", '|', {"a.example", "z.example"}, {"b.example", "y.example"}},
        // A separator may close the list.
        ListCase{"a.example|", '|', {"a.example"}, {}}, ListCase{"~a.example,", ',', {}, {"a.example"}},
        // Bytes that the rule syntax does not use stay for the host to judge.
        ListCase{"\xC3\xA9t\xC3\xA9.example,a%20b.example", ',', {"a%20b.example", "\xC3\xA9t\xC3\xA9.example"}, {}}));

// A list that must fail, with the full warning texts in the order they are written. The text that
// names the rule quotes the line unchanged, including its separators.
struct RejectedCase
{
    const char* line;
    char separator;
    std::vector<std::string> warnings;

    friend std::ostream& operator<<(std::ostream& stream, const RejectedCase& value)
    {
        return stream << '"' << value.line << "\" split at '" << value.separator << '\'';
    }
};

class RejectedLists : public DomainLists, public ::testing::WithParamInterface<RejectedCase>
{};

TEST_P(RejectedLists, NameTheFaultAndLeaveTheListsAlone)
{
    const auto& [line, separator, warnings] = GetParam();
    // Lower case on purpose: the last row passes "bad.example" as written, and the fake compares
    // before it lower-cases.
    m_host.normalizer.refused = {"bad.example"};
    // Different old entries on the two sides, so lists that were emptied, overwritten or swapped
    // would be noticed.
    DomainRestriction restriction{{"old.example"}, {"older.example"}};
    // The rows include faults after a good first domain, such as "a.example,,b.example", so the
    // domains already read must not reach the restriction either.
    EXPECT_FALSE(Parser(separator).Parse(line, 0, WholeLine, restriction));
    EXPECT_THAT(restriction.include, ElementsAre("old.example"));
    EXPECT_THAT(restriction.exclude, ElementsAre("older.example"));

    std::vector<TraceRecord> expected;
    expected.reserve(warnings.size());
    for (const auto& text : warnings) {
        expected.push_back({Warning, text});
    }
    // Compares the whole sequence with its levels, so an extra, missing or reordered record fails
    // too.
    EXPECT_EQ(m_host.TakeRecords(), expected);
}

// Only a closing separator is tolerated: an empty list, a leading separator and a doubled one
// count as an empty name. One "~" is taken as the prefix, so "~~b.example" leaves the invalid name
// "~b.example". The separator of the other kind of list is invalid inside a name. A bare "~" gives
// one warning, the other faults give two.
INSTANTIATE_TEST_SUITE_P(
    Lists, RejectedLists,
    ::testing::Values(
        RejectedCase{"", '|', {"Empty domain name in rule", "Rule has invalid domain: "}},
        RejectedCase{"|a.example", '|', {"Empty domain name in rule", "Rule has invalid domain: |a.example"}},
        RejectedCase{"a.example,,b.example",
                     ',',
                     {"Empty domain name in rule", "Rule has invalid domain: a.example,,b.example"}},
        RejectedCase{"~", ',', {"Rule has no domain after prefix: ~"}},
        RejectedCase{"a.example|~", '|', {"Rule has no domain after prefix: a.example|~"}},
        RejectedCase{"*.a.example", '|', {"Invalid domain name *.a.example", "Rule has invalid domain: *.a.example"}},
        RejectedCase{"a.example|~~b.example",
                     '|',
                     {"Invalid domain name ~b.example", "Rule has invalid domain: a.example|~~b.example"}},
        RejectedCase{"a^b.example", ',', {"Invalid domain name a^b.example", "Rule has invalid domain: a^b.example"}},
        RejectedCase{"a.example,b.example",
                     '|',
                     {"Invalid domain name a.example,b.example", "Rule has invalid domain: a.example,b.example"}},
        RejectedCase{"a|b.example", ',', {"Invalid domain name a|b.example", "Rule has invalid domain: a|b.example"}},
        RejectedCase{"a.example,~bad.example",
                     ',',
                     {"Can't normalize domain bad.example result 0x80000046",
                      "Can't normalize domain from rule: a.example,~bad.example"}}));

// The normalizer must see each name once, without its "~", in its original case and with mode 0.
// The closing comma must not cause a third call.
TEST_F(DomainLists, NormalizeEachDomainOnceAsABareDomain)
{
    DomainRestriction restriction;
    ASSERT_TRUE(Parser(',').Parse("B.Example,~C.b.Example,", 0, WholeLine, restriction));
    EXPECT_THAT(m_host.normalizer.calls, ElementsAre(NormalizerCall{"B.Example", 0}, NormalizerCall{"C.b.Example", 0}));
}

TEST_F(DomainLists, ParseOnlyTheirPartOfTheLineAndNameTheWholeLine)
{
    constexpr std::string_view Rule = "ads$domain=a.example|~b.a.example,script";
    // The part starts just after "=", at 11, and ends before the comma at 33, so "script" stays
    // outside; the end position is exclusive.
    const std::size_t begin = Rule.find('=') + 1;
    const std::size_t end = Rule.find(',');
    DomainRestriction restriction;
    ASSERT_TRUE(Parser('|').Parse(Rule, begin, end, restriction));
    EXPECT_THAT(restriction.include, ElementsAre("a.example"));
    EXPECT_THAT(restriction.exclude, ElementsAre("b.a.example"));

    // The end of the part ends the last domain, though the line's next separator lies beyond.
    constexpr std::string_view Hiding = "x.example,y.example##.a,.b";
    // The part ends at the first "#", position 19, while the next comma is at 23, among the
    // selectors. Searching past the end would make "y.example##.a" the last name. Reusing the
    // restriction also shows that the earlier exclude entry is dropped.
    ASSERT_TRUE(Parser(',').Parse(Hiding, 0, Hiding.find('#'), restriction));
    EXPECT_THAT(restriction.include, ElementsAre("x.example", "y.example"));
    EXPECT_THAT(restriction.exclude, IsEmpty());

    constexpr std::string_view Broken = "ads$domain=a.example|~,script";
    // The "~" is the last character of the part, so it has no domain even though ",script" follows
    // in the line.
    EXPECT_FALSE(Parser('|').Parse(Broken, Broken.find('=') + 1, Broken.find(','), restriction));
    // The warning quotes the entire line and not just the parsed part. Being the only record, it
    // also shows that the two successful parses above wrote none.
    EXPECT_THAT(m_host.TakeRecords(),
                ElementsAre(TraceRecord{Warning, "Rule has no domain after prefix: ads$domain=a.example|~,script"}));
}

TEST_F(DomainLists, NormalizeALoneDomainInPlace)
{
    // Mixed case, because the parser hands over the name as it stands and the fake matches it
    // exactly.
    m_host.normalizer.refused = {"Bad.Example"};
    const DomainListParser parser = Parser('|');
    std::string domain = "Www.Example";
    EXPECT_TRUE(parser.NormalizeDomain(domain));
    EXPECT_EQ(domain, "www.example");

    domain = "Bad.Example";
    EXPECT_FALSE(parser.NormalizeDomain(domain));
    // A refused name stays as it was, so the caller can still report it. The single warning names
    // just the domain, since this call knows no rule line.
    EXPECT_EQ(domain, "Bad.Example");
    EXPECT_THAT(m_host.TakeRecords(),
                ElementsAre(TraceRecord{Warning, "Can't normalize domain Bad.Example result 0x80000046"}));
}

} // namespace
} // namespace wz::tests
