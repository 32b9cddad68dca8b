/*
 * Feeds element-hiding lines through the parser into one storage and checks which selectors pages
 * get back. The parameterized suite loads a scenario in written or reversed order, then compares
 * two results: the storage's common selectors, and for a page the collected selectors less the
 * exceptions. The two plain tests work on the storage's own calls, showing that they edit the
 * caller's set instead of replacing it, and that an unfilled storage adds nothing.
 */
#include "css_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace wz::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The domains d0.example to d<count - 1>.example, as a rule's list, each with `prefix`.
std::string DomainList(int count, std::string_view prefix = "")
{
    // The separator goes in front of each entry but the first, so the list has no trailing comma.
    // DomainList(2, "x.") gives "x.d0.example,x.d1.example"; a count of 0 gives an empty string.
    std::string list;
    for (int index = 0; index < count; ++index) {
        if (index != 0) {
            list += ',';
        }
        list.append(prefix).append("d").append(std::to_string(index)).append(".example");
    }
    return list;
}

// One page and the selectors expected for it. They are compared as a whole vector with what
// PageSelectors returns, so a new row must list them in ascending order and without duplicates.
struct PageCase
{
    std::string url;
    bool useCommonSelectors;
    // Holds only what the page gets on top of the scenario's commonSelectors. In the first
    // scenario ".ad" and ".banner" are common, so no page row repeats them even where
    // useCommonSelectors is true.
    std::vector<std::string> selectors;
};

// A set of rule lines with the answers expected from the storage they fill. The answers must hold
// for both line orders, so a row cannot rely on a later line overriding an earlier one.
struct Scenario
{
    const char* name;
    std::vector<std::string> lines;
    // Selectors without sites that no exception touches. Once "a.example#@#.ad" exists, "##.ad"
    // leaves this list and is handed out page by page instead, so b.example gets ".ad" through its
    // page row.
    std::vector<std::string> commonSelectors;
    std::vector<PageCase> pages;

    // Prints the name alone, which keeps failure messages short where a scenario holds dozens of
    // domains.
    friend std::ostream& operator<<(std::ostream& stream, const Scenario& value)
    {
        return stream << value.name;
    }
};

std::vector<Scenario> Scenarios()
{
    // In the last scenario DomainList(39) ends at d38, so d39.example gets ".long" from the
    // 40-entry list but not ".short". On x.d7.example the "x." exceptions remove ".long" and leave
    // ".short", while d5.example loses ".short" to its own exception. d40.example is in neither
    // list and gets nothing.
    return {
        {"SelectorsWithoutExceptions",
         {"##.banner", "##.ad", "##.ad", "a.example##.side", "a.example,b.example##.both", "a.example,~b.a.example##.x",
          "~c.example##.notc"},
         {".ad", ".banner"},
         {{"http://a.example/", true, {".both", ".notc", ".side", ".x"}},
          {"http://c.a.example/", true, {".both", ".notc", ".side", ".x"}},
          {"http://b.a.example/", true, {".both", ".notc", ".side"}},
          {"http://x.b.a.example/", true, {".both", ".notc", ".side"}},
          {"http://b.example/", true, {".both", ".notc"}},
          {"http://c.example/", true, {}},
          {"http://x.c.example/", true, {}},
          {"http://other.example/", true, {".notc"}},
          {"file:///index.html", true, {".notc"}},
          // Without common selectors a rule that only excludes is left out, rules with sites are not.
          {"http://a.example/", false, {".both", ".side", ".x"}},
          {"http://other.example/", false, {}},
          {"file:///index.html", false, {}}}},
        {"AGenericExceptionTakesTheSelectorFromEveryPage",
         {"##.ad", "a.example##.ad", "#@#.ad", "##.keep"},
         {".keep"},
         {{"http://a.example/", true, {}}, {"http://a.example/", false, {}}, {"http://b.example/", true, {}}}},
        {"ASiteExceptionTakesACommonSelectorFromThatSiteAlone",
         {"a.example#@#.ad", "##.ad"},
         {},
         {{"http://a.example/", true, {}},
          {"http://x.a.example/", true, {}},
          {"http://b.example/", true, {".ad"}},
          {"file:///index.html", true, {".ad"}},
          {"http://b.example/", false, {}}}},
        {"AnExceptionThatOnlyExcludesAppliesEverywhereElse",
         {"##.ad", "~a.example#@#.ad", "b.example##.ad"},
         {},
         {{"http://a.example/", true, {".ad"}},
          {"http://a.example/", false, {}},
          {"http://b.example/", true, {}},
          {"http://c.example/", true, {}}}},
        {"ASubDomainExceptionTakesASiteSelector",
         {"a.example##.side", "x.a.example#@#.side"},
         {},
         {{"http://a.example/", true, {".side"}},
          {"http://x.a.example/", true, {}},
          {"http://y.x.a.example/", false, {}},
          {"http://y.a.example/", true, {".side"}}}},
        {"AnExceptionWithSitesAndExcludes",
         {"a.example##.s", "a.example,~b.a.example#@#.s", "b.a.example##.t", "a.example,~b.a.example#@#.t"},
         {},
         {{"http://c.a.example/", true, {}},
          {"http://b.a.example/", true, {".s", ".t"}},
          {"http://a.example/", true, {}}}},
        {"TheSameSelectorFromManyRules",
         {"a.example##.ad", "b.example##.ad", "a.example,~x.a.example##.ad", "##.ad", "b.example#@#.ad"},
         {},
         {{"http://a.example/", true, {".ad"}},
          {"http://x.a.example/", false, {".ad"}},
          {"http://b.example/", true, {}},
          {"http://c.example/", true, {".ad"}},
          {"http://c.example/", false, {}}}},
        {"LongSiteListsAsShortOnes",
         {DomainList(39) + "##.short", DomainList(40) + "##.long", "d5.example,d6.example#@#.short",
          DomainList(40, "x.") + "#@#.long"},
         {},
         {{"http://d0.example/", false, {".long", ".short"}},
          {"http://w.d38.example/", true, {".long", ".short"}},
          {"http://d39.example/", true, {".long"}},
          {"http://d5.example/", true, {".long"}},
          {"http://x.d7.example/", true, {".short"}},
          {"http://y.x.d39.example/", true, {}},
          {"http://d40.example/", true, {}}}},
    };
}

// Each scenario, its lines in the order written and reversed: no rule depends on where its
// exception stands.
class CssRuleStorageQueries : public ::testing::TestWithParam<std::tuple<Scenario, bool>>
{
protected:
    // Runs before each test on a fresh m_host, so scenarios do not share rules. A fatal failure
    // here keeps the test body from running, so queries are not judged against a partly filled
    // storage.
    void SetUp() override
    {
        const auto& [scenario, reversed] = GetParam();
        // A copy, because the parameter is shared and const while the reversal works in place.
        std::vector<std::string> lines = scenario.lines;
        if (reversed) {
            std::reverse(lines.begin(), lines.end());
        }
        for (const auto& line : lines) {
            ASSERT_EQ(m_host.Parse(line), RuleParseResult::Accepted) << line;
        }
    }

    CssRulesHost m_host;
};

// The common selectors are asked for without a page, so they must already leave out whatever an
// exception could take from some site.
TEST_P(CssRuleStorageQueries, GiveTheCommonSelectors)
{
    EXPECT_EQ(m_host.Storage().GetCommonSelectors(), std::get<0>(GetParam()).commonSelectors);
}

TEST_P(CssRuleStorageQueries, GiveEachPageItsSelectors)
{
    // The pages of a scenario are queried one after another on the same storage, which also shows
    // that a query leaves the rules as they were.
    for (const auto& [url, useCommonSelectors, selectors] : std::get<0>(GetParam()).pages) {
        EXPECT_EQ(m_host.PageSelectors(url, useCommonSelectors), selectors)
            << "on " << url << " with" << (useCommonSelectors ? "" : "out") << " common selectors";
    }
}

// Combine pairs each of the 8 scenarios with false and true, giving 16 runs of each test above.
INSTANTIATE_TEST_SUITE_P(Scenarios, CssRuleStorageQueries,
                         ::testing::Combine(::testing::ValuesIn(Scenarios()), ::testing::Bool()), [](const auto& test) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores. The flag therefore has to show up in the name, as in
                             // "LongSiteListsAsShortOnesReversed", or both orders would get the
                             // same one.
                             return std::string(std::get<0>(test.param).name) +
                                    (std::get<1>(test.param) ? "Reversed" : "");
                         });

TEST(CssRuleStorage, AddsToTheSelectorsItIsGivenAndTakesFromThem)
{
    CssRulesHost host;
    for (const std::string_view line : {"a.example##.side", "##.ad", "#@#.gone", "a.example#@#.ad"}) {
        ASSERT_EQ(host.Parse(line), RuleParseResult::Accepted) << line;
    }
    const SearchHints hints = BuildSearchHints("http://b.example/");
    // ".mine" is in no rule and must survive to the end; ".gone" is known only from a generic
    // exception.
    SelectorSet selectors = {".mine", ".gone"};
    host.Storage().CollectSelectors(hints, true, selectors);
    // Collecting only adds: ".ad" arrives, ".side" belongs to a.example and stays out, and ".gone"
    // is still there because exceptions wait for the second call.
    EXPECT_THAT(selectors, ElementsAre(".ad", ".gone", ".mine"));
    host.Storage().RemoveExceptions(hints, selectors);
    // The generic exception takes ".gone" on this page too. ".ad" stays, since its exception names
    // a.example and the page is on b.example.
    EXPECT_THAT(selectors, ElementsAre(".ad", ".mine"));

    const SearchHints site = BuildSearchHints("https://www.a.example:8443/page?q#f");
    host.Storage().RemoveExceptions(site, selectors);
    EXPECT_THAT(selectors, ElementsAre(".mine"));
}

TEST(CssRuleStorage, StartsEmpty)
{
    const CssRuleStorage storage;
    SelectorSet selectors;
    // Asks with common selectors switched on, so the empty answer covers rules without sites as
    // well.
    storage.CollectSelectors(BuildSearchHints("http://a.example/"), true, selectors);
    EXPECT_THAT(selectors, IsEmpty());
    EXPECT_THAT(storage.GetCommonSelectors(), IsEmpty());
}

} // namespace
} // namespace wz::tests
