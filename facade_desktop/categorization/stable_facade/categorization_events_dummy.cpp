/*
 * Answers Ok without reading the event, so the categorizer that reports it never gets a failure
 * from this sink.
 */
#include "facade_desktop/categorization/stable_facade/categorization_events_dummy.h"

#include "oxa/result.h"

namespace wz::web_content_categorizer::stable_facade {

oxa::result_t CategorizationEventsDummy::OnCategorized(
    const wz::categorization::web_content_categorizer_facade::CategorizedUrl& /*url*/) noexcept
{
    return oxa::result::Ok;
}

} // namespace wz::web_content_categorizer::stable_facade
