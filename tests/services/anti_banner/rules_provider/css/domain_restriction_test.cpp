/*
 * Checks the decision whether a rule limited to certain domains applies to a page. Each case puts
 * include and exclude lists straight into a restriction, turns the page address into search hints
 * and compares the answer. The cases cover missing lists, whole-label matching, lookup in longer
 * lists, and sites nested within each other on opposite sides.
 */
#include "css_test_host.h"
#include "services/anti_banner/rules_provider/rules/domain_restriction.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace wz::tests {
namespace {

using anti_banner::rule_processing::MatchesDomainRestriction;

// The lists bypass the domain list parser, which would lower-case and sort them, so rows must be
// written in lower case and in ascending order.
struct RestrictionCase
{
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    const char* page;
    bool applies;

    friend std::ostream& operator<<(std::ostream& stream, const RestrictionCase& value)
    {
        stream << "include {";
        for (const auto& domain : value.include) {
            stream << ' ' << domain;
        }
        stream << " } exclude {";
        for (const auto& domain : value.exclude) {
            stream << ' ' << domain;
        }
        return stream << " } on " << value.page;
    }
};

class DomainRestrictionMatching : public ::testing::TestWithParam<RestrictionCase>
{};

TEST_P(DomainRestrictionMatching, DecidesByTheMostSpecificListedHint)
{
    const auto& [include, exclude, page, applies] = GetParam();
    EXPECT_EQ(MatchesDomainRestriction(DomainRestriction{include, exclude}, BuildSearchHints(page)), applies);
}

INSTANTIATE_TEST_SUITE_P(
    Restrictions, DomainRestrictionMatching,
    ::testing::Values(
        // No restriction applies everywhere, also on a page without a host.
        RestrictionCase{{}, {}, "http://a.example/", true}, RestrictionCase{{}, {}, "file:///index.html", true},
        // An included site and its sub-domains, by whole labels only.
        RestrictionCase{{"a.example"}, {}, "http://a.example/", true},
        RestrictionCase{{"a.example"}, {}, "http://c.a.example/", true},
        RestrictionCase{{"a.example"}, {}, "http://xa.example/", false},
        RestrictionCase{{"a.example"}, {}, "http://example/", false},
        RestrictionCase{{"a.example"}, {}, "file:///index.html", false},
        // Every entry of a sorted list is found.
        RestrictionCase{{"a.example", "m.example", "z.example"}, {}, "http://www.a.example/", true},
        RestrictionCase{{"a.example", "m.example", "z.example"}, {}, "http://m.example/", true},
        RestrictionCase{{"a.example", "m.example", "z.example"}, {}, "http://z.example/", true},
        RestrictionCase{{"a.example", "m.example", "z.example"}, {}, "http://n.example/", false},
        // An excluded sub-domain of an included site.
        RestrictionCase{{"a.example"}, {"b.a.example"}, "http://c.a.example/", true},
        RestrictionCase{{"a.example"}, {"b.a.example"}, "http://b.a.example/", false},
        RestrictionCase{{"a.example"}, {"b.a.example"}, "http://x.b.a.example/", false},
        // Only excludes: everywhere but there.
        RestrictionCase{{}, {"b.example"}, "http://c.example/", true},
        RestrictionCase{{}, {"b.example"}, "file:///index.html", true},
        RestrictionCase{{}, {"b.example"}, "http://b.example/", false},
        RestrictionCase{{}, {"b.example"}, "http://x.b.example/", false},
        // An included sub-domain of an excluded site.
        RestrictionCase{{"x.b.example"}, {"b.example"}, "http://y.x.b.example/", true},
        RestrictionCase{{"x.b.example"}, {"b.example"}, "http://y.b.example/", false}));

} // namespace
} // namespace wz::tests
