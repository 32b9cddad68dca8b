/*
 * Makes a threat view in one pass: a localizer for a fixed scope comes from the caller's manager,
 * two texts are read through it, and both are moved into a new ThreatView. The view gets only the
 * strings, so another culture needs another view. The parameter resolver is made once, in the
 * constructor, and serves every call.
 */
#include "facade_desktop/categorization/threat_view/threat_view_factory.h"

#include "facade_desktop/categorization/threat_view/threat_view.h"
#include "internal/helpers/localization/localization_param_resolver_dummy.h"
#include "internal/helpers/localization/localized_texts.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace wz::categorization::threat_view {
namespace {

// The scope and the two keys are lookup names and not texts to show; they have to match the host's
// localization data exactly.
constexpr std::u16string_view ThreatScope = u"wz_categorization_threat";
constexpr std::u16string_view MalwareKey = u"malware";
constexpr std::u16string_view PhishingKey = u"phishing";

} // namespace

ThreatViewFactory::ThreatViewFactory(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_resolver(
          oxa::CreateObject<localization_manager::IParamResolver, wz::helpers::LocalizationParamResolverDummy>(locator))
{}

oxa::result_t ThreatViewFactory::CreateThreatView(localization_manager::ILocalizationManager* manager,
                                                  const wz::helpers::ProcessCulture& culture,
                                                  IThreatView** view) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(manager != nullptr);
        // A reference already held in `*view` would be overwritten without a release.
        oxa::Check(view != nullptr && *view == nullptr);
        const oxa::string16_t scope(ThreatScope);
        oxa::objptr_t<localization_manager::ILocalizer> localizer;
        if (const oxa::result_t code = wz::helpers::GetLocalizer(*manager, scope, culture, m_resolver.Get(), localizer);
            oxa::Failed(code)) {
            // Scope and culture are traced here because the exception below carries only the code.
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "GetLocalizer failed. Scope: ", scope,
                               ", culture: ", static_cast<std::int32_t>(culture.culture));
            throw oxa::CheckResultFailedException(code);
        }
        // Braces evaluate their items from left to right, so when both texts are missing, the
        // failure of "malware" is the one returned.
        ThreatNames names{wz::helpers::LocalizedText(*localizer, oxa::string16_t(MalwareKey)),
                          wz::helpers::LocalizedText(*localizer, oxa::string16_t(PhishingKey))};
        // Both texts are in `names` by now, so the localizer is let go before the view is made.
        localizer.Reset();
        *view = oxa::CreateObject<IThreatView, ThreatView>(Locator(), Locator(), std::move(names)).Detach();
    });
}

} // namespace wz::categorization::threat_view
