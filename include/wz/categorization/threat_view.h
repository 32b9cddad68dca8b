// Localized names of the two threats a block page may name, malware and phishing. The host
// creates the factory (class 0x65815BF7) and asks it for a view per culture; a view is immutable.
// Any thread.
#pragma once

#include "app_ctrl/process_culture.h"
#include "localization_manager/localization_manager.h"
#include "oxa/object.h"
#include "oxa/string.h"

namespace wz::categorization::threat_view {

inline constexpr oxa::clsid_t ThreatViewFactoryClassId = 0x65815BF7;

struct IThreatView : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x5171403B;

    virtual oxa::result_t GetMalwareText(oxa::string16_t& text) noexcept = 0;
    virtual oxa::result_t GetPhishingText(oxa::string16_t& text) noexcept = 0;
};

struct IThreatViewFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x1A3283A7;

    // Slot 3: both names from `manager` for `culture`; `*view` must be null.
    virtual oxa::result_t CreateThreatView(localization_manager::ILocalizationManager* manager,
                                           const wz::helpers::ProcessCulture& culture, IThreatView** view) noexcept = 0;
};

} // namespace wz::categorization::threat_view
