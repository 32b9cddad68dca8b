// The fixed tables through which the engines' answers reach the core's verdict: reason codes of
// both lists, the finance engine's site kinds and the content kinds, each code outside its table
// refused with "Invalid argument"; and where translated entries go in a verdict that already has
// some.
#include "facade_desktop/categorization/web_content_categorizer/verdict_translation.h"
#include "internal/oxa/exception.h"
#include "tests/facade_desktop/categorization/web_content_categorizer/categorization_engine_fakes.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/finance_url_categorizer_engine.h"
#include "wz/categorization/web_content_categorizer_engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>

namespace wz::test {
namespace {

namespace core = categorization::web_content_categorizer;
namespace web = services::categorization::web;

using finance_engine::SiteKind;

// Runs `translate` and answers the text of the RuntimeError it threw, or nothing.
std::optional<std::u16string> Refusal(const std::function<void()>& translate)
{
    // Catches RuntimeError alone, so an exception of another type escapes and fails the test. The
    // text is copied because the error object ends with the handler.
    try {
        translate();
    } catch (const oxa::RuntimeError& error) {
        return std::u16string(error.Description().c_str());
    }
    return std::nullopt;
}

// One engine reason and what the tables make of it, with the two lists kept apart because they
// accept different codes.
struct ReasonCase
{
    std::int8_t engineReason;
    // Empty: refused.
    std::optional<std::int8_t> possible;
    std::optional<std::int8_t> conclusive;

    // gtest finds this friend by argument lookup and uses it to name a failing row. The int
    // conversion keeps the std::int8_t from being printed as a character.
    friend void PrintTo(const ReasonCase& reason, std::ostream* out)
    {
        *out << "engine reason " << int{reason.engineReason};
    }
};

class ReasonTables : public ::testing::TestWithParam<ReasonCase>
{};

TEST_P(ReasonTables, TranslateEachListThroughItsOwnTable)
{
    const auto& [engineReason, possible, conclusive] = GetParam();
    // The same entry stands in one list at a time, so a refusal can be laid to one table. With
    // reason 2 the possible list refuses and the conclusive list yields {5, 2}.
    const categorization_engine::Verdict asPossible{0, {}, {{5, engineReason}}};
    const categorization_engine::Verdict asConclusive{0, {{5, engineReason}}, {}};
    web::Verdict verdict;

    const auto possibleRefusal = Refusal([&] { core::AppendEngineVerdict(asPossible, verdict); });
    if (possible) {
        EXPECT_EQ(possibleRefusal, std::nullopt);
        EXPECT_EQ(verdict.possibleCategories, (oxa::types::vector_t<web::CategoryEntry>{{5, *possible}}));
    } else {
        EXPECT_EQ(possibleRefusal, u"Invalid argument");
    }

    // AppendEngineVerdict adds to what is there, so the second translation starts from an empty
    // verdict.
    verdict = {};
    const auto conclusiveRefusal = Refusal([&] { core::AppendEngineVerdict(asConclusive, verdict); });
    if (conclusive) {
        EXPECT_EQ(conclusiveRefusal, std::nullopt);
        EXPECT_EQ(verdict.conclusiveCategories, (oxa::types::vector_t<web::CategoryEntry>{{5, *conclusive}}));
    } else {
        EXPECT_EQ(conclusiveRefusal, u"Invalid argument");
    }
}

INSTANTIATE_TEST_SUITE_P(EngineCodes, ReasonTables,
                         ::testing::Values(ReasonCase{0, 0, 0}, ReasonCase{1, 1, 1}, ReasonCase{2, std::nullopt, 2},
                                           ReasonCase{3, std::nullopt, std::nullopt},
                                           ReasonCase{-1, std::nullopt, std::nullopt}));

TEST(EngineVerdictTranslation, AppendsBehindWhatTheVerdictHoldsAndKeepsDuplicates)
{
    web::Verdict verdict{0, {{7, 1}}, {{9, 1}}};
    // The flag goes from 0 to 1 while the lists grow. {7, 1} ends up twice, and category 9 stands
    // with reason 1 and with reason 0; nothing is merged.
    const categorization_engine::Verdict engine{1, {{7, 1}, {3, 2}}, {{9, 0}}};

    core::AppendEngineVerdict(engine, verdict);

    EXPECT_EQ(verdict, (web::Verdict{1, {{7, 1}, {7, 1}, {3, 2}}, {{9, 1}, {9, 0}}}));
}

TEST(EngineVerdictTranslation, StopsAtTheFirstRefusedEntry)
{
    web::Verdict verdict;
    // Possible entries are translated before conclusive ones: {1, 1} is in, {2, 2} is refused, {3,
    // 1} is not reached and neither is the valid conclusive {4, 1}. A caller that catches the
    // error is left with a partly filled verdict.
    const categorization_engine::Verdict engine{0, {{4, 1}}, {{1, 1}, {2, 2}, {3, 1}}};

    EXPECT_EQ(Refusal([&] { core::AppendEngineVerdict(engine, verdict); }), u"Invalid argument");
    EXPECT_EQ(verdict.possibleCategories, (oxa::types::vector_t<web::CategoryEntry>{{1, 1}}));
    EXPECT_TRUE(verdict.conclusiveCategories.empty());
}

struct FinanceCase
{
    // A plain number and not SiteKind, so that rows can hold codes outside the enumeration.
    std::uint32_t kind;
    // Empty: refused; 0: nothing added.
    std::optional<std::uint32_t> category;

    friend void PrintTo(const FinanceCase& site, std::ostream* out)
    {
        *out << "site kind " << site.kind;
    }
};

class FinanceTable : public ::testing::TestWithParam<FinanceCase>
{};

TEST_P(FinanceTable, AddsTheCategoryOfAFinancialSiteAsConclusiveFromTheDatabase)
{
    const auto& [kind, category] = GetParam();
    finance_engine::UrlInfo site;
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as an engine may answer it
    site.kind = static_cast<SiteKind>(kind);
    // Holds an entry from the start, so that a finance entry is seen to go behind it and a refused
    // or non-financial kind to leave it as it was.
    web::Verdict verdict{0, {{7, 2}}, {}};

    const auto refusal = Refusal([&] { core::AddFinanceCategory(site, verdict); });

    if (!category) {
        EXPECT_EQ(refusal, u"Invalid argument");
        EXPECT_EQ(verdict, (web::Verdict{0, {{7, 2}}, {}}));
    } else if (*category == 0) {
        EXPECT_EQ(refusal, std::nullopt);
        EXPECT_EQ(verdict, (web::Verdict{0, {{7, 2}}, {}}));
    } else {
        EXPECT_EQ(refusal, std::nullopt);
        EXPECT_EQ(verdict, (web::Verdict{0, {{7, 2}, {*category, 1}}, {}}));
    }
}

// The categories do not follow the order of the kinds: 1 gives 17, 2 gives 16 and 3 gives 20. Kind
// 4 is the first one refused and 0xFFFFFFFF the largest the type can hold.
INSTANTIATE_TEST_SUITE_P(SiteKinds, FinanceTable,
                         ::testing::Values(FinanceCase{0, 0}, FinanceCase{1, 17}, FinanceCase{2, 16},
                                           FinanceCase{3, 20}, FinanceCase{4, std::nullopt},
                                           FinanceCase{0xFFFFFFFF, std::nullopt}));

TEST(ContentKindTable, PassesTheCodesOneToFourAndTheFlagUnchanged)
{
    for (const std::int8_t code : std::initializer_list<std::int8_t>{1, 2, 3, 4}) {
        const web::ContentKind kind{static_cast<web::ContentCode>(code), 1};
        const categorization_engine::ContentDescriptor descriptor = core::ToEngineDescriptor(kind);
        EXPECT_EQ(static_cast<std::int8_t>(descriptor.code), code);
        EXPECT_EQ(descriptor.isDocument, 1);
    }
    // The neighbours of the accepted range and a negative code. The descriptor is cast to void
    // because the throw is all that counts here.
    for (const std::int8_t code : std::initializer_list<std::int8_t>{0, 5, -1}) {
        // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as a caller may pass it
        const web::ContentKind kind{static_cast<web::ContentCode>(code), 0};
        EXPECT_EQ(Refusal([&] { static_cast<void>(core::ToEngineDescriptor(kind)); }), u"Invalid argument")
            << int{code};
    }
}

} // namespace
} // namespace wz::test
