/*
 * Checks the functions that turn answers of the core categorizer and of the cloud into facade
 * verdicts, join them, tidy their category lists and write them as text. Both conversions give an
 * OptionalVerdict, the type Append gathers into an accumulator, while normalizing and filtering
 * work in place on plain lists or a whole Verdict. Most checks are tables: a case struct holds a
 * name, the input and the expected result, and one parameterized test runs each row. The order of
 * entries matters throughout, as the lists are compared element by element.
 */
#include "../verdict_printers.h"
#include "facade_desktop/categorization/verdict/verdict_model.h"
#include "internal/oxa/exception.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/facade.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace wz::categorization::web_content_categorizer_facade {
namespace {

namespace core = services::categorization::web;
namespace wcc = url_reputation::wcc;

using Entries = oxa::types::vector_t<CategoryEntry>;

// Together with the overload below this narrows either reason enum to the int8 an entry stores;
// the enumerator's type picks the overload.
constexpr std::int8_t Code(ConclusiveCategoryReason reason)
{
    return static_cast<std::int8_t>(reason);
}
constexpr std::int8_t Code(PossibleCategoryReason reason)
{
    return static_cast<std::int8_t>(reason);
}

constexpr std::int8_t UrlDatabase = Code(ConclusiveCategoryReason::UrlDatabase);
constexpr std::int8_t Heuristic = Code(ConclusiveCategoryReason::Heuristic);
constexpr std::int8_t Cloud = Code(ConclusiveCategoryReason::Cloud);
constexpr std::int8_t PossiblyHeuristic = Code(PossibleCategoryReason::Heuristic);

OptionalVerdict Present(Verdict verdict)
{
    // The flag is a number, not a bool: 1 marks the verdict as present.
    return {1, std::move(verdict)};
}

// Value-initialized, so the flag is 0 and the lists are empty. It is distinct from Present({}),
// which is an answer that holds nothing.
const OptionalVerdict Absent{};

struct CoreCase
{
    // Becomes the end of the test's name, so gtest needs it unique within the table and made of
    // letters, digits or underscores.
    const char* name;
    core::Verdict core;
    OptionalVerdict expected;

    // gtest finds this by argument-dependent lookup and shows the case's name in place of its
    // bytes.
    friend void PrintTo(const CoreCase& tested, std::ostream* out)
    {
        *out << tested.name;
    }
};

class CoreConversion : public ::testing::TestWithParam<CoreCase>
{};

TEST_P(CoreConversion, KeepsTheOrderAndNamesTheReasons)
{
    EXPECT_EQ(FromCoreVerdict(GetParam().core), GetParam().expected);
}

// The core's reasons are numbers that are looked up per list. Among the conclusive ones 1 becomes
// UrlDatabase and 2 Heuristic; among the possible ones 1 becomes Heuristic; 0 stays 0 in both.
// Category 9 comes twice and stays twice, as the conversion neither sorts nor merges. A set
// white-list flag alone is enough to make the verdict present.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, CoreConversion,
    ::testing::Values(CoreCase{"NothingFound", {}, Absent},
                      CoreCase{"OnlyWhitelisted", {1, {}, {}}, Present({{WhitelistReason::UrlDatabase}, {}, {}})},
                      CoreCase{
                          "Categories",
                          {0, {{9, 2}, {3, 1}, {9, 0}}, {{4, 1}, {4, 0}}},
                          Present({{}, {{9, Heuristic}, {3, UrlDatabase}, {9, 0}}, {{4, PossiblyHeuristic}, {4, 0}}})},
                      CoreCase{"OnlyPossible", {0, {}, {{5, 1}}}, Present({{}, {}, {{5, PossiblyHeuristic}}})}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The table above runs as "Verdicts/CoreConversion", so this plain suite can share the name
// without clashing with its fixture.
TEST(CoreConversion, RefusesReasonsOutsideItsTables)
{
    // One step outside each end: conclusive reasons go from 0 to 2, possible ones from 0 to 1.
    // Each verdict has a single faulty entry, so each bound is tested by itself.
    const std::vector<core::Verdict> faulty{
        {0, {{1, 3}}, {}},
        {0, {{1, -1}}, {}},
        {0, {}, {{1, 2}}},
        {0, {}, {{1, -1}}},
    };
    for (const auto& verdict : faulty) {
        // Caught by hand because the description is checked too, not only the type. An exception
        // of another type leaves the test and fails it.
        try {
            FromCoreVerdict(verdict);
            ADD_FAILURE() << "converted a reason the facade does not know";
        } catch (const oxa::RuntimeError& error) {
            EXPECT_EQ(std::u16string(error.Description().c_str()), u"Invalid argument");
        }
    }
}

struct CloudCase
{
    const char* name;
    wcc::Response answer;
    OptionalVerdict expected;

    friend void PrintTo(const CloudCase& tested, std::ostream* out)
    {
        *out << tested.name;
    }
};

class CloudConversion : public ::testing::TestWithParam<CloudCase>
{};

TEST_P(CloudConversion, MakesConclusiveCloudCategoriesOfWhatTheCloudKnows)
{
    EXPECT_EQ(FromCloudAnswer(GetParam().answer), GetParam().expected);
}

// The last field decides on presence: with false, even a categorized answer gives an absent
// verdict. A known answer is present even when empty, and its categories count only if the status
// is Categorized, so the 7 of the last case is dropped. Repeats such as 7, 3, 7 are kept in their
// order.
INSTANTIATE_TEST_SUITE_P(
    Answers, CloudConversion,
    ::testing::Values(CloudCase{"Unknown", {wcc::Status::Categorized, {7}, false}, Absent},
                      CloudCase{"KnownWithoutCategories", {wcc::Status::Uncategorized, {}, true}, Present({})},
                      CloudCase{"Categorized",
                                {wcc::Status::Categorized, {7, 3, 7}, true},
                                Present({{}, {{7, Cloud}, {3, Cloud}, {7, Cloud}}, {}})},
                      CloudCase{
                          "CategoriesOfAnUncategorizedAnswer", {wcc::Status::Uncategorized, {7}, true}, Present({})}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(Append, PutsTheSourceBehindTheAccumulator)
{
    OptionalVerdict accumulator = Present({{WhitelistReason::UrlDatabase}, {{7, Cloud}}, {}});
    // Each list is joined separately and nothing is merged, so the white-list reason both sides
    // share appears twice.
    Append(Present({{WhitelistReason::UrlDatabase}, {{3, UrlDatabase}}, {{5, PossiblyHeuristic}}}), accumulator);
    EXPECT_EQ(accumulator, Present({{WhitelistReason::UrlDatabase, WhitelistReason::UrlDatabase},
                                    {{7, Cloud}, {3, UrlDatabase}},
                                    {{5, PossiblyHeuristic}}}));
}

TEST(Append, StaysAbsentWithEmptyVerdicts)
{
    OptionalVerdict accumulator;
    // The source is flagged as present but has no entries, and that does not make the accumulator
    // present.
    Append(Present({}), accumulator);
    EXPECT_EQ(accumulator, Absent);
    Append(Absent, accumulator);
    EXPECT_EQ(accumulator, Absent);

    // What a source without a presence flag holds counts for nothing.
    Append({0, {{WhitelistReason::Cloud}, {{7, Cloud}}, {}}}, accumulator);
    EXPECT_EQ(accumulator, Absent);
}

struct NormalizeCase
{
    const char* name;
    Entries entries;
    Entries expected;

    friend void PrintTo(const NormalizeCase& tested, std::ostream* out)
    {
        *out << tested.name;
    }
};

class Normalize : public ::testing::TestWithParam<NormalizeCase>
{};

TEST_P(Normalize, SortsByCategoryThenReasonAndDropsRepeats)
{
    // A copy, because the parameter is const and the function works in place.
    Entries entries = GetParam().entries;
    NormalizeCategories(entries);
    EXPECT_EQ(entries, GetParam().expected);
}

// Only entries equal in both fields are dropped: {7, Cloud} goes once, while {7, Heuristic} stays
// and sorts before it. Categories compare as unsigned, so 0x80000000 follows 5, where a signed
// comparison would put it first. Reasons compare as signed, so -1 precedes 1.
INSTANTIATE_TEST_SUITE_P(
    Lists, Normalize,
    ::testing::Values(NormalizeCase{"Empty", {}, {}},
                      NormalizeCase{"Repeats",
                                    {{7, Cloud}, {3, UrlDatabase}, {7, Cloud}, {7, Heuristic}},
                                    {{3, UrlDatabase}, {7, Heuristic}, {7, Cloud}}},
                      NormalizeCase{
                          "UnsignedCategories", {{0x80000000U, Cloud}, {5, Cloud}}, {{5, Cloud}, {0x80000000U, Cloud}}},
                      NormalizeCase{"SignedReasons", {{5, 1}, {5, -1}, {5, 1}}, {{5, -1}, {5, 1}}}),
    [](const auto& tested) { return std::string(tested.param.name); });

struct FilterCase
{
    const char* name;
    // First the switch that turns filtering on, then the categories that are allowed.
    Settings settings;
    Entries entries;
    Entries expected;

    friend void PrintTo(const FilterCase& tested, std::ostream* out)
    {
        *out << tested.name;
    }
};

class Filter : public ::testing::TestWithParam<FilterCase>
{};

TEST_P(Filter, KeepsWhatTheSettingsAllowInItsOrder)
{
    Entries entries = GetParam().entries;
    FilterCategories(GetParam().settings, entries);
    EXPECT_EQ(entries, GetParam().expected);
}

Entries Unfiltered()
{
    // Unsorted, with category 30 under two reasons, so a filter that sorted or merged would be
    // noticed.
    return {{30, Cloud}, {7, UrlDatabase}, {5, Cloud}, {30, UrlDatabase}, {0x80000000U, Cloud}};
}

// With the switch at 0 the allowed list is ignored. With it at 1 only category 7 goes: both
// entries of 30 stay, since the reason plays no part, and naming 30 twice among the allowed
// changes nothing. An empty allowed list lets nothing through.
INSTANTIATE_TEST_SUITE_P(Lists, Filter,
                         ::testing::Values(FilterCase{"FilterOff", {0, {5}}, Unfiltered(), Unfiltered()},
                                           FilterCase{
                                               "FilterOn",
                                               {1, {5, 30, 30, 0x80000000U}},
                                               Unfiltered(),
                                               {{30, Cloud}, {5, Cloud}, {30, UrlDatabase}, {0x80000000U, Cloud}}},
                                           FilterCase{"NothingAllowed", {1, {}}, Unfiltered(), {}}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(NormalizeAndFilter, TreatsBothListsAndLeavesTheWhitelistReasons)
{
    Verdict verdict{{WhitelistReason::Cloud, WhitelistReason::Cloud},
                    {{16, UrlDatabase}, {7, Cloud}, {3, Cloud}, {7, Cloud}},
                    {{9, PossiblyHeuristic}, {3, PossiblyHeuristic}, {7, PossiblyHeuristic}, {7, PossiblyHeuristic}}};
    // The conclusive list sorts to 3, 7, 16 with one 7 dropped, then loses 3. The possible list
    // becomes 3, 7, 9 and loses 3 as well. The repeated white-list reason stays, as neither step
    // touches that list.
    NormalizeAndFilter({1, {7, 9, 16}}, verdict);
    EXPECT_EQ(verdict, (Verdict{{WhitelistReason::Cloud, WhitelistReason::Cloud},
                                {{7, Cloud}, {16, UrlDatabase}},
                                {{7, PossiblyHeuristic}, {9, PossiblyHeuristic}}}));
}

struct TextCase
{
    const char* name;
    Verdict verdict;
    const char* expected;

    friend void PrintTo(const TextCase& tested, std::ostream* out)
    {
        *out << tested.name;
    }
};

class Text : public ::testing::TestWithParam<TextCase>
{};

// The text puts the reason before the category, so {5, Cloud} reads "{ Cloud, 5 }". A reason
// without a name is written as its signed number, such as -3, while categories are unsigned, up to
// 4294967295. Empty lists keep both inner spaces, and the text ends in a space.
TEST_P(Text, NamesEveryReason)
{
    EXPECT_EQ(std::string(ToString(GetParam().verdict).c_str()), GetParam().expected);
}

// NOLINTBEGIN(clang-analyzer-optin.core.EnumCastOutOfRange): values no source gives, as traces must show them
INSTANTIATE_TEST_SUITE_P(
    Verdicts, Text,
    ::testing::Values(
        TextCase{"Empty", {}, "whitelistedReasons {  }, conclusiveCategories {  }, possibleCategories {  } "},
        TextCase{"Full",
                 {{WhitelistReason::UrlDatabase, WhitelistReason::Cloud, WhitelistReason::NoReason},
                  {{5, Cloud}, {9, Cloud}, {16, UrlDatabase}, {3, Heuristic}, {4, 0}},
                  {{7, PossiblyHeuristic}, {8, 0}}},
                 "whitelistedReasons { UrlDatabase, Cloud, NoReason }, "
                 "conclusiveCategories { { Cloud, 5 }, { Cloud, 9 }, { UrlDatabase, 16 }, { Heuristic, 3 }, "
                 "{ NoReason, 4 } }, possibleCategories { { Heuristic, 7 }, { NoReason, 8 } } "},
        TextCase{"UnexpectedValues",
                 {{static_cast<WhitelistReason>(3)}, {{4294967295U, 4}, {2, -3}}, {{6, 2}}},
                 "whitelistedReasons { Unexpected value - 3 }, conclusiveCategories { { Unexpected value - 4, "
                 "4294967295 }, { Unexpected value - -3, 2 } }, possibleCategories { { Unexpected value - 2, 6 } } "}),
    [](const auto& tested) { return std::string(tested.param.name); });
// NOLINTEND(clang-analyzer-optin.core.EnumCastOutOfRange)

} // namespace
} // namespace wz::categorization::web_content_categorizer_facade
