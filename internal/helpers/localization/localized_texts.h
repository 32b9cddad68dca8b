// Reading the host's localized texts: a localizer of the localization manager for one scope and
// culture, and the text of one key. The manager and its localizers are the host's; these add only
// the checks. Stateless; any thread, as far as the host's objects allow.
#pragma once

#include "app_ctrl/process_culture.h"
#include "localization_manager/localization_manager.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <source_location>

namespace wz::helpers {

// Manager slot 4 for `scope` and `culture`, with `resolver` (may be null) for the texts'
// parameters. On a failure code `localizer` is null; a manager that answers success without a
// localizer answers 0x80000071.
oxa::result_t GetLocalizer(localization_manager::ILocalizationManager& manager, const oxa::string16_t& scope,
                           const ProcessCulture& culture, localization_manager::IParamResolver* resolver,
                           oxa::objptr_t<localization_manager::ILocalizer>& localizer) noexcept;

// The same, throwing oxa::CheckResultFailedException with the code where the caller stands.
oxa::objptr_t<localization_manager::ILocalizer>
CreateLocalizer(localization_manager::ILocalizationManager& manager, const oxa::string16_t& scope,
                const ProcessCulture& culture, localization_manager::IParamResolver* resolver,
                std::source_location where = std::source_location::current());

// Localizer slot 3: the text of `key`. A failure code throws oxa::CheckResultFailedException with
// it, where the caller stands.
oxa::string16_t LocalizedText(localization_manager::ILocalizer& localizer, const oxa::string16_t& key,
                              std::source_location where = std::source_location::current());

} // namespace wz::helpers
