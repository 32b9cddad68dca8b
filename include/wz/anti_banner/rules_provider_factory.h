// The filter-list rules of anti-banner. The host creates the factory (class 0x527BA452), hands it
// the storage that holds the "el????.txt" filter lists through the storage interfaces of
// app_core/service_manager, and publishes it. Each client gets its own analyzer and selector
// provider; they share the factory's rules and live on after it. Any thread.
#pragma once

#include "oxa/object.h"
#include "wz/anti_banner/css_rules_provider.h"
#include "wz/anti_banner/url_analyzer.h"

namespace wz::anti_banner {

inline constexpr oxa::clsid_t RulesProviderFactoryClassId = 0x527BA452;

struct IRulesProviderFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x9FA9C034;

    // Slot 3: a new analyzer and a new selector provider, each with one reference. With
    // `*usePartnerList` false partner sites count as any other site. `*events` (may be null) hears
    // of the provider's updates.
    virtual oxa::result_t CreateProviders(const bool* usePartnerList, ICssRulesEvents* const* events,
                                          IUrlAnalyzer** urlAnalyzer,
                                          ICssRulesProvider** cssRulesProvider) noexcept = 0;
};

} // namespace wz::anti_banner
