/*
 * Loads whole lists, given as strings, through LoadLists and checks the two storages that come
 * back together with the traced texts. Rejected lines are traced and skipped while the rest loads.
 * Both storages are null when no line at all was accepted, so tests check the pointers before they
 * use them.
 */
#include "../rules_test_host.h"
#include "host/tracer.h"
#include "services/anti_banner/rules_provider/parsing/filter_lists_loader.h"
#include "services/anti_banner/rules_provider/rules/url_rule_storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string_view>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsNull;
using ::testing::NotNull;
using wz::anti_banner::rule_processing::RuleSetKind;
using wz::anti_banner::rule_processing::UrlRuleStorage;
using wz::tests::LoadLists;
using wz::tests::Texts;

// Counts pattern rules only; regular expressions are kept in a separate collection, RegexRules().
std::size_t PatternRules(const UrlRuleStorage& storage, RuleSetKind kind)
{
    return storage.Set(kind).Rules().size();
}

class FilterListsLoader : public ::testing::Test
{
protected:
    wz::host::Tracer m_tracer;
    wz::tests::FakeNormalizer m_normalizer;
};

TEST_F(FilterListsLoader, TracesEachRejectedLineWithItsNumberAndLoadsTheRest)
{
    const auto lists =
        LoadLists({"! Title\nad$\n$popup\n||ads.example.net^\r\n##.ad\n\n||ads.example.net^"}, &m_tracer, m_normalizer);
    ASSERT_THAT(lists.urlRules, NotNull());
    ASSERT_THAT(lists.cssRules, NotNull());
    EXPECT_EQ(PatternRules(*lists.urlRules, RuleSetKind::BlackList), 1U);
    EXPECT_THAT(lists.cssRules->GetCommonSelectors(), ElementsAre(".ad"));
    // Each bad line leaves two records: first the parser's reason, then the loader's text with the
    // line number.
    EXPECT_THAT(Texts(m_tracer.Records()),
                ElementsAre("Empty attributes found: ad$", "Error parsing rule at line 2: ad$",
                            "Rule with unsupported content types skipped: $popup",
                            "Not supported rule at line 3: $popup",
                            "Pattern contain invalid characters: ||ads.example.net^\r",
                            "Error parsing rule at line 4: ||ads.example.net^\r"));
}

TEST_F(FilterListsLoader, ReadsEveryFile)
{
    // The first list holds nothing usable, yet the others still load. "/banner/" is a regular
    // expression and so does not raise the pattern count.
    const auto lists =
        LoadLists({"ad$\n", "||ads.example.net^\n@@||ads.example.net/ok/\n", "/banner/\n"}, &m_tracer, m_normalizer);
    ASSERT_THAT(lists.urlRules, NotNull());
    EXPECT_EQ(PatternRules(*lists.urlRules, RuleSetKind::BlackList), 1U);
    EXPECT_EQ(lists.urlRules->Set(RuleSetKind::BlackList).RegexRules().size(), 1U);
    EXPECT_EQ(PatternRules(*lists.urlRules, RuleSetKind::WhiteList), 1U);
    EXPECT_THAT(Texts(m_tracer.Records()),
                ElementsAre("Empty attributes found: ad$", "Error parsing rule at line 1: ad$"));
}

TEST_F(FilterListsLoader, CountsAListOfCommentsAsLoaded)
{
    // The parser returns Accepted for comments and headers, so storages are expected here, though
    // empty.
    const auto lists = LoadLists({"[Adblock Plus 2.0]\n! nothing yet\n"}, &m_tracer, m_normalizer);
    ASSERT_THAT(lists.urlRules, NotNull());
    ASSERT_THAT(lists.cssRules, NotNull());
    EXPECT_EQ(PatternRules(*lists.urlRules, RuleSetKind::BlackList), 0U);
    EXPECT_THAT(lists.cssRules->GetCommonSelectors(), IsEmpty());
}

TEST_F(FilterListsLoader, GivesNothingWhenNoLineOfAnyFileIsAccepted)
{
    // Covers no list, a list without text, and lists whose lines are all rejected or not
    // supported. The empty text must count as having no line, because the parser would accept an
    // empty line.
    for (const auto& lists : {LoadLists({}, &m_tracer, m_normalizer), LoadLists({""}, &m_tracer, m_normalizer),
                              LoadLists({"ad$\n", "$popup"}, &m_tracer, m_normalizer)}) {
        EXPECT_THAT(lists.urlRules, IsNull());
        EXPECT_THAT(lists.cssRules, IsNull());
    }
}

} // namespace
