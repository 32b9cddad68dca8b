// The text forms in which the core's verdicts appear in traces, which support staff search for.
// Each is streamed into a trace record; the pieces carry their own blanks, so that two pieces that
// meet show both:
//   entry    " { category: 7, reason: 1 }"
//   list     " [ " entries joined by " , " " ] "
//   verdict  " { whitelisted: 0, conclusiveCategories: " list ", possibleCategories: " list " } "
// Stateless; any thread.
#pragma once

#include "internal/oxa/record_stream.h"
#include "oxa/vector.h"
#include "wz/categorization/categorizer_core.h"

namespace wz::categorization::web_content_categorizer {

struct CategoryEntryText
{
    const services::categorization::web::CategoryEntry& entry;
};

struct CategoryListText
{
    const oxa::types::vector_t<services::categorization::web::CategoryEntry>& categories;
};

struct VerdictText
{
    const services::categorization::web::Verdict& verdict;
};

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, CategoryEntryText text) noexcept;
oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, CategoryListText text) noexcept;
oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, VerdictText text) noexcept;

} // namespace wz::categorization::web_content_categorizer
