#include "internal/helpers/localization/localized_texts.h"

#include "internal/oxa/exception.h"

namespace wz::helpers {

oxa::result_t GetLocalizer(localization_manager::ILocalizationManager& manager, const oxa::string16_t& scope,
                           const ProcessCulture& culture, localization_manager::IParamResolver* resolver,
                           oxa::objptr_t<localization_manager::ILocalizer>& localizer) noexcept
{
    const oxa::result_t code = manager.GetLocalizer(scope, culture, resolver, localizer.Receive());
    if (oxa::Failed(code)) {
        // A failed call hands out no reference, whatever it left in the pointer.
        localizer.Detach();
        return code;
    }
    return localizer ? code : oxa::result::InvalidResult;
}

oxa::objptr_t<localization_manager::ILocalizer> CreateLocalizer(localization_manager::ILocalizationManager& manager,
                                                                const oxa::string16_t& scope,
                                                                const ProcessCulture& culture,
                                                                localization_manager::IParamResolver* resolver,
                                                                std::source_location where)
{
    oxa::objptr_t<localization_manager::ILocalizer> localizer;
    oxa::CheckResult(GetLocalizer(manager, scope, culture, resolver, localizer), where);
    return localizer;
}

oxa::string16_t LocalizedText(localization_manager::ILocalizer& localizer, const oxa::string16_t& key,
                              std::source_location where)
{
    oxa::string16_t text;
    oxa::CheckResult(localizer.GetText(key, &text), where);
    return text;
}

} // namespace wz::helpers
