// The analyzer that the rules provider factory hands each client: the partner list first, then
// the filter lists in force. Nothing in it changes once made; any thread, several at once.
#pragma once

#include "oxa/objptr.h"
#include "services/anti_banner/rules_provider/filter_rules.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/anti_banner/url_analyzer.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"

#include <memory>

namespace wz::anti_banner {

oxa::objptr_t<IUrlAnalyzer> CreateUrlAnalyzer(oxa::IServiceLocator* locator,
                                              oxa::objptr_t<IPartnerInformation> partners,
                                              oxa::objptr_t<IDomainPublicSuffix> publicSuffix,
                                              std::shared_ptr<const FilterRules> rules);

} // namespace wz::anti_banner
