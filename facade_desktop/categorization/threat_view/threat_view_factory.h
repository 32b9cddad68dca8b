// The threat view factory, the component behind class 0x65815BF7
// (wz/categorization/threat_view.h): each view holds the texts of "malware" and "phishing" of the
// host's scope "wz_categorization_threat", asked for anew in the caller's culture at every call.
// No state besides its parameter resolver; any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "localization_manager/localization_manager.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/categorization/threat_view.h"

namespace wz::categorization::threat_view {

class ThreatViewFactory : public IThreatViewFactory,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IThreatViewFactory>;

    explicit ThreatViewFactory(oxa::IServiceLocator* locator);

    // A null `manager` is a failed precondition, as is a null or filled `view`. Both texts must be
    // known: the failure of either fails the call with the localizer's code.
    oxa::result_t CreateThreatView(localization_manager::ILocalizationManager* manager,
                                   const wz::helpers::ProcessCulture& culture, IThreatView** view) noexcept override;

private:
    const oxa::objptr_t<localization_manager::IParamResolver> m_resolver;
};

} // namespace wz::categorization::threat_view
