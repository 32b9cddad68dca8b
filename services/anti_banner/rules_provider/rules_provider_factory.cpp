/*
 * Loads filter lists from a storage into one shared rules object and creates the URL analyzers and
 * CSS rule providers that work on it. SetStorage and VerifyUpdate read through the same
 * ReadFilterLists and differ in whether the result replaces the rules or waits for CommitUpdate or
 * RollbackUpdate. The entry points run their bodies inside oxa::AtBoundary, since they are
 * noexcept and an exception that left one would end the process.
 */
#include "services/anti_banner/rules_provider/rules_provider_factory.h"

#include "internal/helpers/storage/data_storage_helper.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "services/anti_banner/rules_provider/css_rules_provider.h"
#include "services/anti_banner/rules_provider/no_partner_information.h"
#include "services/anti_banner/rules_provider/url_analyzer.h"

namespace wz::anti_banner {
namespace {

constexpr const char16_t* ListFolder = u"";
constexpr const char16_t* ListFileMask = u"el????.txt";

} // namespace

// The rules object and the notifier are made once, before any storage arrives, and the pointers
// are not reassigned afterwards. A load changes what m_rules holds, so analyzers and providers
// created earlier share the object that later loads fill.
RulesProviderFactory::RulesProviderFactory(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_publicSuffix(oxa::GetInterface<IDomainPublicSuffix>(locator)),
      m_normalizer(oxa::GetInterface<app_core::IUrlTextNormalizer>(locator)),
      m_partners(oxa::GetInterface<IPartnerInformation>(locator)),
      m_noPartners(CreateNoPartnerInformation(locator)),
      m_rules(std::make_shared<FilterRules>()),
      m_updateNotifier(std::make_shared<CssRulesUpdatedEventTranslator>(oxa::objptr_t<oxa::ITracer>(Tracer())))
{}

oxa::result_t RulesProviderFactory::CreateProviders(const bool* usePartnerList, ICssRulesEvents* const* events,
                                                    IUrlAnalyzer** urlAnalyzer,
                                                    ICssRulesProvider** cssRulesProvider) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(usePartnerList != nullptr && events != nullptr && urlAnalyzer != nullptr &&
                   cssRulesProvider != nullptr);
        const oxa::objptr_t<IPartnerInformation>& partners = *usePartnerList ? m_partners : m_noPartners;
        // Both objects exist before either output is written. If creating the provider throws, the
        // caller's pointers are untouched and the analyzer is not handed out.
        auto analyzer = CreateUrlAnalyzer(Locator(), partners, m_publicSuffix, m_rules);
        auto provider = CreateCssRulesProvider(Locator(), partners, m_rules, m_updateNotifier,
                                               oxa::objptr_t<ICssRulesEvents>(*events));
        *urlAnalyzer = analyzer.Detach();
        *cssRulesProvider = provider.Detach();
    });
}

bool RulesProviderFactory::ReadFilterLists(storage::IDataStorage* storage, rule_processing::FilterLists& lists) const
{
    helpers::StorageFiles files;
    helpers::FindStorageFiles(Tracer(), storage, ListFolder, ListFileMask, files);
    lists = rule_processing::LoadFilterLists(files, Tracer(), *m_normalizer);
    // `lists` has been overwritten even when this is false, so the caller must go by the result
    // and not by the contents.
    return lists.urlRules != nullptr;
}

oxa::result_t RulesProviderFactory::SetStorage(storage::IDataStorage* storage) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // The callback holds `storage` by reference, so it must run before Replace returns.
        const bool loaded =
            m_rules->Replace([&](rule_processing::FilterLists& lists) { return ReadFilterLists(storage, lists); });
        if (!loaded) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "Bad databases on SetStorage");
            return oxa::result::BasesCorrupted;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Storage set");
        return oxa::result::Ok;
    });
}

oxa::result_t RulesProviderFactory::VerifyUpdate(storage::IDataStorage* storage) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // The same reader as in SetStorage, so an update has to pass the same test as a first
        // load. Nobody is notified until the commit.
        const bool loaded =
            m_rules->Verify([&](rule_processing::FilterLists& lists) { return ReadFilterLists(storage, lists); });
        if (!loaded) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "Bad databases on VerifyUpdate");
            return oxa::result::BasesCorrupted;
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Update started, data read from storage");
        return oxa::result::Ok;
    });
}

oxa::result_t RulesProviderFactory::CommitUpdate() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const bool committed = m_rules->Commit();
        // Traced whether or not anything was pending; only "Subscribers informed" shows that new
        // rules took effect.
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Update commited");
        // After a failed verify nothing is pending: the rules in force stay and nobody hears of it.
        if (!committed) {
            return;
        }
        // Must follow Commit, so that a client that queries on this event meets the new rules. A
        // failure here does not take the commit back.
        m_updateNotifier->InformCssUpdated();
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Subscribers informed");
    });
}

oxa::result_t RulesProviderFactory::RollbackUpdate() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        m_rules->Rollback();
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Update rolled back");
    });
}

} // namespace wz::anti_banner
