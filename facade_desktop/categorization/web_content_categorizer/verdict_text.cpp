/*
 * Writes verdicts into trace records as readable text. The three operators nest: a verdict writes
 * its two lists, and a list writes its entries.
 */
#include "facade_desktop/categorization/web_content_categorizer/verdict_text.h"

#include <cstdint>

namespace wz::categorization::web_content_categorizer {

namespace web = services::categorization::web;

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, CategoryEntryText text) noexcept
{
    return record << " { category: " << text.entry.category
                  << ", reason: " << static_cast<std::int32_t>(text.entry.reason) << " }";
}

// Two entries, category 3 with reason 1 and category 5 with reason 2, give "[  { category: 3,
// reason: 1 } ,  { category: 5, reason: 2 } ]"; an empty list leaves just the brackets.
oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, CategoryListText text) noexcept
{
    record << " [ ";
    // Empty for the first entry only, so no comma leads or trails the list.
    const char* separator = "";
    for (const web::CategoryEntry& entry : text.categories) {
        record << separator << CategoryEntryText{entry};
        separator = " , ";
    }
    return record << " ] ";
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, VerdictText text) noexcept
{
    return record << " { " << "whitelisted: " << text.verdict.whitelisted
                  << ", conclusiveCategories: " << CategoryListText{text.verdict.conclusiveCategories}
                  << ", possibleCategories: " << CategoryListText{text.verdict.possibleCategories} << " } ";
}

} // namespace wz::categorization::web_content_categorizer
