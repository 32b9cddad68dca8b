/*
 * Translates the core's categorization events for the facade's sink: it converts URL and verdict,
 * applies the settings and passes the result on in the same call.
 */
#include "facade_desktop/categorization/facade/categorization_events_adapter.h"

#include "facade_desktop/categorization/verdict/verdict_model.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"

#include <utility>

namespace wz::categorization::web_content_categorizer_facade {

CategorizationEventsAdapter::CategorizationEventsAdapter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

// Must run before the first event, since OnCategorized dereferences both members without a check.
void CategorizationEventsAdapter::Initialize(oxa::objptr_t<ICategorizationEvents2> sink,
                                             std::shared_ptr<const Settings> settings)
{
    m_sink = std::move(sink);
    m_settings = std::move(settings);
}

oxa::result_t
CategorizationEventsAdapter::OnCategorized(const services::categorization::web::CategorizationEvent* event) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(event != nullptr);
        CategorizedUrl categorized{helpers::text::ToUtf16(event->url), FromCoreVerdict(event->verdict).verdict};
        // Works in place on the local copy, so the core's event stays unchanged and the sink sees
        // only the filtered verdict.
        NormalizeAndFilter(*m_settings, categorized.verdict);
        oxa::CheckResult(m_sink->OnCategorized(categorized));
    });
}

} // namespace wz::categorization::web_content_categorizer_facade
