/*
 * Each getter assigns one of the two names, fixed at construction, to the caller's string inside
 * oxa::AtBoundary, so an exception from the assignment becomes a result code instead of leaving a
 * noexcept method.
 */
#include "facade_desktop/categorization/threat_view/threat_view.h"

#include "internal/oxa/boundary.h"

#include <utility>

namespace wz::categorization::threat_view {

ThreatView::ThreatView(oxa::IServiceLocator* locator, ThreatNames names)
    : ObjectRootEx(locator), m_names(std::move(names))
{}

oxa::result_t ThreatView::GetMalwareText(oxa::string16_t& text) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { text = m_names.malware; });
}

oxa::result_t ThreatView::GetPhishingText(oxa::string16_t& text) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] { text = m_names.phishing; });
}

} // namespace wz::categorization::threat_view
