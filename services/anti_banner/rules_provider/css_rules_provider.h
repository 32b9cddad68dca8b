// The selector provider that the rules provider factory hands each client: the element-hiding
// selectors of a page, unless the page is a partner site or a filter-list exception turns them
// off. It subscribes to the factory's update notices for its life. Any thread.
#pragma once

#include "oxa/objptr.h"
#include "services/anti_banner/rules_provider/css_rules_updated_event_translator.h"
#include "services/anti_banner/rules_provider/filter_rules.h"
#include "wz/anti_banner/css_rules_provider.h"
#include "wz/anti_banner/partner_information.h"

#include <memory>

namespace wz::anti_banner {

oxa::objptr_t<ICssRulesProvider> CreateCssRulesProvider(oxa::IServiceLocator* locator,
                                                        oxa::objptr_t<IPartnerInformation> partners,
                                                        std::shared_ptr<const FilterRules> rules,
                                                        std::shared_ptr<CssRulesUpdatedEventTranslator> translator,
                                                        oxa::objptr_t<ICssRulesEvents> client);

} // namespace wz::anti_banner
