// The operations that every part of the categorizer facade applies to its verdicts: building one
// from the core's verdict or the cloud's answer, appending one to another, sorting and filtering
// the category lists, and the text form for traces. Plain functions of values; any thread.
#pragma once

#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/facade.h"
#include "wz/url_reputation/cloud_analyzer.h"

namespace wz::categorization::web_content_categorizer_facade {

// Present when the core found anything. A reason outside the facade's enumerations throws
// RuntimeError "Invalid argument".
OptionalVerdict FromCoreVerdict(const services::categorization::web::Verdict& core);
// Present whenever the cloud knows the URL, also without categories, which are all conclusive
// with the reason Cloud.
OptionalVerdict FromCloudAnswer(const url_reputation::wcc::Response& answer);
// `source`'s lists after `accumulator`'s; the accumulator is present when any list is non-empty.
void Append(const OptionalVerdict& source, OptionalVerdict& accumulator);
// Sorted by category, then reason; entries equal in both go but one.
void NormalizeCategories(oxa::types::vector_t<CategoryEntry>& categories);
// With the filter on, keeps only the categories that `settings` lists (sorted), in their order.
void FilterCategories(const Settings& settings, oxa::types::vector_t<CategoryEntry>& categories);
// Both category lists of `verdict` normalized, then filtered.
void NormalizeAndFilter(const Settings& settings, Verdict& verdict);
oxa::string8_t ToString(const Verdict& verdict);

} // namespace wz::categorization::web_content_categorizer_facade
