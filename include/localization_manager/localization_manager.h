// The host's localization manager: the texts of a scope (a block page's, say) in the language of a
// culture. A text may name parameters, which the manager asks the caller's resolver for. Any
// thread; a localizer may be kept and used from several threads.
#pragma once

#include "app_ctrl/process_culture.h"
#include "oxa/object.h"
#include "oxa/string.h"

namespace localization_manager {

struct IParamResolver : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x571E794D;

    // Slot 3: the value of the parameter `name`.
    virtual oxa::result_t ResolveParam(const oxa::string16_t& name, oxa::string16_t* value) noexcept = 0;
};

struct ILocalizer : oxa::IObject
{
    // Slot 3: the text of `key`; a failure code when the scope has none.
    virtual oxa::result_t GetText(const oxa::string16_t& key, oxa::string16_t* text) noexcept = 0;
};

struct ILocalizationManager : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x9E168F3F;

    virtual oxa::result_t Reserved3() noexcept = 0;
    // Slot 4: the texts of `scope` for `culture`; `resolver` (may be null) answers their parameters.
    virtual oxa::result_t GetLocalizer(const oxa::string16_t& scope, const wz::helpers::ProcessCulture& culture,
                                       IParamResolver* resolver, ILocalizer** localizer) noexcept = 0;
};

} // namespace localization_manager
