// The component behind class 0x527BA452: the filter-list rules of anti-banner, from the files
// "el????.txt" at the root of the storage that the host hands over, and the analyzers and
// selector providers of its clients.
//
// SetStorage loads the lists and puts them in force at once; VerifyUpdate loads them aside,
// CommitUpdate puts them in force and tells every provider's client the new common selectors,
// RollbackUpdate forgets them. A load in which no line was accepted fails with 0x80000069 and
// leaves the rules in force as they were; a commit with nothing pending changes nothing. The host
// makes the four storage calls one after another; clients query meanwhile, from any thread.
#pragma once

#include "app_core/service_manager/storage_update.h"
#include "app_core/url_text_normalizer.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "services/anti_banner/rules_provider/css_rules_updated_event_translator.h"
#include "services/anti_banner/rules_provider/filter_rules.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/anti_banner/rules_provider_factory.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"

#include <memory>

namespace wz::anti_banner {

class RulesProviderFactory : public IRulesProviderFactory,
                             public app_core::service_manager::IStorageObjectState,
                             public app_core::service_manager::IStorageUpdateDelegate,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IRulesProviderFactory, app_core::service_manager::IStorageObjectState,
                                          app_core::service_manager::IStorageUpdateDelegate>;

    // A locator without the public-suffix service, the URL text normalizer or the partner list
    // throws oxa::GetInterfaceException.
    explicit RulesProviderFactory(oxa::IServiceLocator* locator);

    oxa::result_t CreateProviders(const bool* usePartnerList, ICssRulesEvents* const* events,
                                  IUrlAnalyzer** urlAnalyzer, ICssRulesProvider** cssRulesProvider) noexcept override;
    oxa::result_t SetStorage(storage::IDataStorage* storage) noexcept override;
    oxa::result_t VerifyUpdate(storage::IDataStorage* storage) noexcept override;
    oxa::result_t CommitUpdate() noexcept override;
    oxa::result_t RollbackUpdate() noexcept override;

private:
    bool ReadFilterLists(storage::IDataStorage* storage, rule_processing::FilterLists& lists) const;

    oxa::objptr_t<IDomainPublicSuffix> m_publicSuffix;
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
    oxa::objptr_t<IPartnerInformation> m_partners;
    oxa::objptr_t<IPartnerInformation> m_noPartners;
    std::shared_ptr<FilterRules> m_rules;
    std::shared_ptr<CssRulesUpdatedEventTranslator> m_updateNotifier;
};

} // namespace wz::anti_banner
