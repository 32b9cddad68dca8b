// A view of the two threat names of one culture (wz/categorization/threat_view.h), made by the
// threat view factory. Immutable; any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/categorization/threat_view.h"

namespace wz::categorization::threat_view {

struct ThreatNames
{
    oxa::string16_t malware;
    oxa::string16_t phishing;
};

class ThreatView : public IThreatView, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IThreatView>;

    ThreatView(oxa::IServiceLocator* locator, ThreatNames names);

    oxa::result_t GetMalwareText(oxa::string16_t& text) noexcept override;
    oxa::result_t GetPhishingText(oxa::string16_t& text) noexcept override;

private:
    const ThreatNames m_names;
};

} // namespace wz::categorization::threat_view
