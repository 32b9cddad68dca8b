// The verdicts that the producers build and the two text forms that traces show of them.
#include "host/tracer.h"
#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/record_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ios>
#include <string>

namespace wz::tests::web_site_control {
namespace {

using wz::helpers::web_site_control::BlockerVerdictText;
using wz::helpers::web_site_control::FilterVerdictText;
using wz::web_site_control::Category;
using wz::web_site_control::CategoryReason;
using wz::web_site_control::RecommendedAction;
using wz::web_site_control::Verdict;
using wz::web_site_control::VerdictReason;

Verdict MakeVerdict(std::uint32_t action, std::uint32_t reason, std::initializer_list<Category> categories,
                    bool isFinal = true)
{
    Verdict verdict;
    verdict.serviceVerdict.recommendedAction = static_cast<RecommendedAction>(action);
    verdict.serviceVerdict.verdictReason = static_cast<VerdictReason>(reason);
    for (const Category& category : categories) {
        verdict.serviceVerdict.categories.push_back(category);
    }
    verdict.serviceVerdict.isFinal = isFinal;
    return verdict;
}

std::string FilterText(const Verdict& verdict)
{
    host::Tracer tracer;
    oxa::tracer::Trace(&tracer, 700, FilterVerdictText{verdict});
    return tracer.Records().at(0).text;
}

std::string BlockerText(const Verdict& verdict)
{
    host::Tracer tracer;
    oxa::tracer::Trace(&tracer, 700, BlockerVerdictText{verdict.serviceVerdict});
    return tracer.Records().at(0).text;
}

TEST(VerdictTextForms, ShowADefaultVerdictAsAnEmptyAllow)
{
    EXPECT_EQ(FilterText(Verdict{}),
              "{ serviceVerdict: { action: allow, reason: NoReason, categories:  }, isStrictProhibitedResource: 0 }");
    EXPECT_EQ(BlockerText(Verdict{}),
              " { recommendedAction: Allow, verdictReason: NoReason, categories:  [  ] , isFinal: 0 } ");
}

TEST(VerdictTextForms, WriteEveryCategoryBackToBack)
{
    Verdict verdict = MakeVerdict(
        1, 4, {{CategoryReason::Cloud, 21}, {CategoryReason::Database, 5}, {CategoryReason::Heuristic, 113}});
    verdict.isStrictProhibitedResource = 1;

    EXPECT_EQ(FilterText(verdict), "{ serviceVerdict: { action: deny, reason: Categories, categories: "
                                   "{ reason:Cloud, id:21 }{ reason:Database, id:5 }{ reason:Heuristic, id:113 } }, "
                                   "isStrictProhibitedResource: 1 }");
    EXPECT_EQ(BlockerText(verdict), " { recommendedAction: Deny, verdictReason: Categories, categories:  [  { id: "
                                    "21, reason: Cloud }  { id: 5, reason: Database }  { id: 113, reason: Heuristic } "
                                    " ] , isFinal: 1 } ");
}

TEST(VerdictTextForms, TreatEveryActionButAllowAsDenyAndNameUnknownReasons)
{
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a producer may write it
    const Verdict verdict = MakeVerdict(2, 7, {{static_cast<CategoryReason>(9), 1}});

    EXPECT_EQ(FilterText(verdict), "{ serviceVerdict: { action: deny, reason: Unknown reason (7), categories: "
                                   "{ reason:Unknown reason (9), id:1 } }, isStrictProhibitedResource: 0 }");
    EXPECT_EQ(BlockerText(verdict),
              " { recommendedAction: Deny, verdictReason: 7, categories:  [  { id: 1, reason: 9 }  ] , isFinal: 1 } ");
}

TEST(VerdictTextForms, WriteNumbersInTheRecordsBase)
{
    host::Tracer tracer;
    const Verdict verdict = MakeVerdict(1, 4, {{CategoryReason::Cloud, 130}});

    oxa::tracer::Trace(&tracer, 700, std::hex, FilterVerdictText{verdict});

    EXPECT_THAT(tracer.Records().at(0).text, ::testing::HasSubstr("id:82 }"));
}

TEST(ProducerVerdicts, AreFinalAndNotStrict)
{
    const Verdict allow = helpers::web_site_control::MakeAllowVerdict(VerdictReason::WhiteList);
    const Verdict deny = helpers::web_site_control::MakeDenyVerdict();

    EXPECT_EQ(BlockerText(allow),
              " { recommendedAction: Allow, verdictReason: WhiteList, categories:  [  ] , isFinal: 1 } ");
    EXPECT_EQ(BlockerText(deny),
              " { recommendedAction: Deny, verdictReason: Categories, categories:  [  ] , isFinal: 1 } ");
    EXPECT_EQ(allow.isStrictProhibitedResource, 0);
    EXPECT_EQ(deny.isStrictProhibitedResource, 0);
}

TEST(CategoryAnswers, CountOnlyWhenAnsweredWithAKind)
{
    url_reputation::wcc::Response answer;
    answer.categories.push_back(112);
    EXPECT_FALSE(helpers::web_site_control::NamesCategory(answer, 112));

    answer.isValid = true;
    EXPECT_TRUE(helpers::web_site_control::NamesCategory(answer, 112));
    EXPECT_FALSE(helpers::web_site_control::NamesCategory(answer, 130));

    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a cloud may send it
    answer.status = static_cast<url_reputation::wcc::Status>(0);
    EXPECT_FALSE(helpers::web_site_control::HasCategories(answer));
}

} // namespace
} // namespace wz::tests::web_site_control
