/*
 * Converts the answers of the core and the cloud into the facade's OptionalVerdict, merges them,
 * tidies the category lists and prints them. A source's answer goes through FromCoreVerdict or
 * FromCloudAnswer, and Append can then collect several into one accumulator. Append keeps
 * duplicates and plain concatenation order; NormalizeAndFilter is the step that sorts, removes
 * duplicates and applies the settings. A category entry stores its reason as a bare 8-bit number,
 * so the list it stands in decides which enumeration that number belongs to.
 */
#include "facade_desktop/categorization/verdict/verdict_model.h"

#include "internal/helpers/enum_tools/enum_converter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

namespace wz::categorization::web_content_categorizer_facade {
namespace {

namespace core = services::categorization::web;

// The core's reason codes mean what the facade's do; a code outside them is a fault of the core.
// Codes are compared as the signed 32-bit values they widen to.
const helpers::EnumConverter<std::int32_t, ConclusiveCategoryReason>& ConclusiveReasons()
{
    // Cloud has no row because it is not a reason the core gives; FromCloudAnswer sets it. The
    // table is built on the first call, which the language makes safe for concurrent callers.
    static const helpers::EnumConverter<std::int32_t, ConclusiveCategoryReason> Table{
        {0, ConclusiveCategoryReason::NoReason},
        {1, ConclusiveCategoryReason::UrlDatabase},
        {2, ConclusiveCategoryReason::Heuristic},
    };
    return Table;
}

const helpers::EnumConverter<std::int32_t, PossibleCategoryReason>& PossibleReasons()
{
    // Code 1 is Heuristic here but UrlDatabase in the conclusive table, so each list must be
    // converted with its own table.
    static const helpers::EnumConverter<std::int32_t, PossibleCategoryReason> Table{
        {0, PossibleCategoryReason::NoReason},
        {1, PossibleCategoryReason::Heuristic},
    };
    return Table;
}

// Entries already in `to` stay in front. An unknown code throws from Convert midway and leaves
// `to` partly filled; FromCoreVerdict passes lists of a local verdict, which is dropped with the
// exception.
template <class Reason>
void AppendConverted(const oxa::types::vector_t<core::CategoryEntry>& from,
                     const helpers::EnumConverter<std::int32_t, Reason>& reasons,
                     oxa::types::vector_t<CategoryEntry>& to)
{
    to.reserve(to.size() + from.size());
    for (const core::CategoryEntry& entry : from) {
        const Reason reason = reasons.Convert(entry.reason);
        to.push_back({entry.category, static_cast<std::int8_t>(reason)});
    }
}

template <class T>
void AppendAll(const oxa::types::vector_t<T>& from, oxa::types::vector_t<T>& to)
{
    to.append(from.begin(), from.end());
}

// Decides `present` for FromCoreVerdict and Append. FromCloudAnswer does without it, since there a
// known URL counts even with no category.
bool IsEmpty(const Verdict& verdict) noexcept
{
    return verdict.whitelistedReasons.empty() && verdict.conclusiveCategories.empty() &&
           verdict.possibleCategories.empty();
}

constexpr std::string_view UnexpectedValue = "Unexpected value - ";

// An empty name marks a value that is none of the enumerators; AppendReason then prints the
// number. The other two overloads keep the same rule, so a new enumerator needs a case here to be
// printed by name.
std::string_view NameOf(WhitelistReason reason) noexcept
{
    switch (reason) {
    case WhitelistReason::NoReason:
        return "NoReason";
    case WhitelistReason::UrlDatabase:
        return "UrlDatabase";
    case WhitelistReason::Cloud:
        return "Cloud";
    }
    return {};
}

std::string_view NameOf(ConclusiveCategoryReason reason) noexcept
{
    switch (reason) {
    case ConclusiveCategoryReason::NoReason:
        return "NoReason";
    case ConclusiveCategoryReason::UrlDatabase:
        return "UrlDatabase";
    case ConclusiveCategoryReason::Heuristic:
        return "Heuristic";
    case ConclusiveCategoryReason::Cloud:
        return "Cloud";
    }
    return {};
}

std::string_view NameOf(PossibleCategoryReason reason) noexcept
{
    switch (reason) {
    case PossibleCategoryReason::NoReason:
        return "NoReason";
    case PossibleCategoryReason::Heuristic:
        return "Heuristic";
    }
    return {};
}

void AppendNumber(oxa::string8_t& text, std::int64_t value)
{
    // Room for the digits of any 64-bit value and its sign.
    std::array<char, 24> digits{};
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion can't run
    // out of room. to_chars writes no terminator; the length comes from `written.ptr`.
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    text.append(digits.data(), static_cast<oxa::string8_t::size_type>(written.ptr - digits.data()));
}

template <class Reason>
void AppendReason(oxa::string8_t& text, Reason reason)
{
    // The type of `reason` picks the NameOf overload. An unnamed value 9 is printed as "Unexpected
    // value - 9".
    const std::string_view name = NameOf(reason);
    if (!name.empty()) {
        text.append(name);
        return;
    }
    text.append(UnexpectedValue);
    AppendNumber(text, static_cast<std::int8_t>(reason));
}

void AppendReasons(oxa::string8_t& text, const oxa::types::vector_t<WhitelistReason>& reasons)
{
    // The loop variable has to be a reference: the first element is recognised by its address, and
    // a copy would put a comma before it too.
    for (const WhitelistReason& reason : reasons) {
        if (&reason != reasons.begin()) {
            text.append(", ");
        }
        AppendReason(text, reason);
    }
}

// `Reason` must fit the list, as the stored number alone doesn't tell the enumeration. Two entries
// read "{ Cloud, 7 }, { UrlDatabase, 12 }".
template <class Reason>
void AppendEntries(oxa::string8_t& text, const oxa::types::vector_t<CategoryEntry>& entries)
{
    for (const CategoryEntry& entry : entries) {
        if (&entry != entries.begin()) {
            text.append(", ");
        }
        text.append("{ ");
        AppendReason(text, static_cast<Reason>(entry.reason));
        text.append(", ");
        AppendNumber(text, entry.category);
        text.append(" }");
    }
}

} // namespace

OptionalVerdict FromCoreVerdict(const services::categorization::web::Verdict& core)
{
    OptionalVerdict converted;
    // The core's flag carries no reason of its own, so it becomes the single reason UrlDatabase.
    // That alone makes the verdict present, even with both category lists empty.
    if (core.whitelisted != 0) {
        converted.verdict.whitelistedReasons.push_back(WhitelistReason::UrlDatabase);
    }
    AppendConverted(core.conclusiveCategories, ConclusiveReasons(), converted.verdict.conclusiveCategories);
    AppendConverted(core.possibleCategories, PossibleReasons(), converted.verdict.possibleCategories);
    converted.present = IsEmpty(converted.verdict) ? 0 : 1;
    return converted;
}

OptionalVerdict FromCloudAnswer(const url_reputation::wcc::Response& answer)
{
    OptionalVerdict converted;
    // The two early returns differ: an invalid answer leaves before `present` is set, while a
    // valid one that is not Categorized comes back present with empty lists.
    if (!answer.isValid) {
        return converted;
    }
    converted.present = 1;
    if (answer.status != url_reputation::wcc::Status::Categorized) {
        return converted;
    }
    auto& conclusive = converted.verdict.conclusiveCategories;
    conclusive.reserve(answer.categories.size());
    for (const std::uint32_t category : answer.categories) {
        conclusive.push_back({category, static_cast<std::int8_t>(ConclusiveCategoryReason::Cloud)});
    }
    return converted;
}

void Append(const OptionalVerdict& source, OptionalVerdict& accumulator)
{
    // The result is built aside and moved in at the end, so an exception while appending leaves
    // the accumulator as it was, and `source` may even be the accumulator itself. Lists of a side
    // that is not present are ignored, whatever they hold.
    Verdict merged;
    if (accumulator.present != 0) {
        merged = accumulator.verdict;
    }
    if (source.present != 0) {
        AppendAll(source.verdict.whitelistedReasons, merged.whitelistedReasons);
        AppendAll(source.verdict.conclusiveCategories, merged.conclusiveCategories);
        AppendAll(source.verdict.possibleCategories, merged.possibleCategories);
    }
    // Presence is worked out anew from the lists: a cloud verdict that is present but empty,
    // appended to an empty accumulator, gives one that is not present.
    accumulator.present = IsEmpty(merged) ? 0 : 1;
    accumulator.verdict = std::move(merged);
}

void NormalizeCategories(oxa::types::vector_t<CategoryEntry>& categories)
{
    const auto byCategoryThenReason = [](const CategoryEntry& left, const CategoryEntry& right) {
        return std::tie(left.category, left.reason) < std::tie(right.category, right.reason);
    };
    // std::unique drops only neighbours that are equal, so the sort must come first. As category
    // and reason, (5,2), (3,1), (5,2), (5,1) become (3,1), (5,1), (5,2).
    std::sort(categories.begin(), categories.end(), byCategoryThenReason);
    categories.erase(std::unique(categories.begin(), categories.end()), categories.end());
}

void FilterCategories(const Settings& settings, oxa::types::vector_t<CategoryEntry>& categories)
{
    if (settings.useCategoryFilter == 0) {
        return;
    }
    // The binary search needs this list in ascending order; in an unsorted one it could miss a
    // listed category and drop its entries. An empty list with the filter on removes everything.
    const auto& allowed = settings.categories;
    const auto notAllowed = [&allowed](const CategoryEntry& entry) {
        return !std::binary_search(allowed.begin(), allowed.end(), entry.category);
    };
    categories.erase(std::remove_if(categories.begin(), categories.end(), notAllowed), categories.end());
}

// The whitelisted reasons are left alone, so repeats that Append brought together stay.
void NormalizeAndFilter(const Settings& settings, Verdict& verdict)
{
    NormalizeCategories(verdict.conclusiveCategories);
    NormalizeCategories(verdict.possibleCategories);
    FilterCategories(settings, verdict.conclusiveCategories);
    FilterCategories(settings, verdict.possibleCategories);
}

// An empty list leaves two spaces between its braces, and the text ends in a space: a lone
// conclusive category 7 from the cloud gives "whitelistedReasons {  }, conclusiveCategories { {
// Cloud, 7 } }, possibleCategories {  } ".
oxa::string8_t ToString(const Verdict& verdict)
{
    oxa::string8_t text;
    text.append("whitelistedReasons { ");
    AppendReasons(text, verdict.whitelistedReasons);
    text.append(" }, conclusiveCategories { ");
    AppendEntries<ConclusiveCategoryReason>(text, verdict.conclusiveCategories);
    text.append(" }, possibleCategories { ");
    AppendEntries<PossibleCategoryReason>(text, verdict.possibleCategories);
    text.append(" } ");
    return text;
}

} // namespace wz::categorization::web_content_categorizer_facade
