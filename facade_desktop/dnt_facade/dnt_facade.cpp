/*
 * Keeps the protection settings in force, with the engine service and white list built from them,
 * as one unit behind a lock. SetSettings builds a complete new set and swaps it in;
 * CreateSessionFactory and StatusOf copy what they need under the lock and work on after leaving
 * it. Each reader therefore sees parts of one and the same settings change, and slow calls to the
 * engine or the classifier do not hold up other threads.
 */
#include "facade_desktop/dnt_facade/dnt_facade.h"

#include "facade_desktop/dnt_facade/service_settings.h"
#include "facade_desktop/dnt_facade/session_factory.h"
#include "facade_desktop/dnt_facade/white_list.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <cstdint>
#include <utility>

namespace wz::dnt_facade {

using plugins::dnt::SiteBlockingStatus;
using services::url_processing::IUrlMatcher;

// The service stays null until a first SetSettings succeeds. The white list is built at once from
// no exclusions, because StatusOf dereferences it without a null test.
DntFacade::DntFacade(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_engineFactory(oxa::GetInterface<dnt_engine::IDntServiceFactory>(locator)),
      m_normalizer(oxa::GetInterface<app_core::IUrlTextNormalizer>(locator)),
      m_siteClassifier(oxa::GetInterface<IDntSiteClassifier>(locator)),
      m_current(Current{{}, {}, CreateWhiteList(locator, {})})
{}

oxa::result_t DntFacade::SetSettings(const DntFacadeSettings& settings) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // Everything that can fail runs before the lock is taken: the service, the white list and
        // the copy of the settings. A failure at any of these steps leaves the previous set in
        // force as a whole.
        const dnt_engine::DntServiceSettings serviceSettings = ToServiceSettings(settings);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                           "CreateDntService with settings: ", ServiceSettingsText{serviceSettings});
        oxa::objptr_t<dnt_engine::IDntService> service;
        const oxa::result_t created = m_engineFactory->CreateDntService(serviceSettings, service.Receive());
        if (oxa::Failed(created)) {
            service.Detach();
            oxa::CheckResult(created);
        }
        oxa::Check(service != nullptr);
        auto whiteList = CreateWhiteList(Locator(), settings.siteExclusions);
        DntFacadeSettings copy = settings;

        // The ones swapped out go after the lock is left.
        auto current = m_current.Lock();
        // After the swaps the locals hold the old set.
        std::swap(current->settings, copy);
        current->service.Swap(service);
        current->whiteList.Swap(whiteList);
        current.Unlock();
    });
}

oxa::result_t DntFacade::CreateSessionFactory(IDntSessionFactory** factory) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(factory != nullptr);
        auto current = m_current.Lock();
        // These are counted references, so a factory keeps its service and white list alive after
        // a later SetSettings has replaced them. It also keeps its old mode: new settings reach
        // only factories made afterwards.
        auto service = current->service;
        auto whiteList = current->whiteList;
        const bool monitorMode = current->settings.processingMode == MonitorMode;
        current.Unlock();
        // The caller's pointer is written only after creation has succeeded; a failure leaves it
        // untouched.
        oxa::Object<DntSessionFactory, oxa::SimpleObjectFactory>* made = nullptr;
        oxa::CheckResult(oxa::CreateSimpleObject<DntSessionFactory>(
            Locator(), &made, Locator(), m_normalizer, std::move(service), std::move(whiteList), monitorMode));
        *factory = made;
    });
}

oxa::result_t DntFacade::GetSiteBlockingStatus(const oxa::string16_t& url, SiteBlockingStatus* status) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(status != nullptr);
        const SiteBlockingStatus found = StatusOf(url);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "GetSiteBlockingStatus. url: ", url,
                           ", status: ", static_cast<std::uint32_t>(found));
        *status = found;
    });
}

SiteBlockingStatus DntFacade::StatusOf(const oxa::string16_t& url)
{
    // The white list and the flags of one moment; the matcher never changes, so the test needs no
    // lock.
    auto current = m_current.Lock();
    const oxa::objptr_t<IUrlMatcher> whiteList = current->whiteList;
    const bool excludePartnerSites = current->settings.excludePartnerSites;
    const bool excludeIncompatibleSites = current->settings.excludeIncompatibleSites;
    current.Unlock();

    // The user's own exclusions are tested first, so a listed site is Excluded even if it is also
    // a partner or incompatible site.
    if (IsInWhiteList(*whiteList, url, Tracer())) {
        return SiteBlockingStatus::Excluded;
    }
    // With both flags off the site kind could not change the answer, so the classifier is not
    // asked.
    if (!excludePartnerSites && !excludeIncompatibleSites) {
        return SiteBlockingStatus::Applies;
    }
    std::uint32_t kind = 0;
    // A failing classifier fails the whole query instead of counting as Applies.
    oxa::CheckResult(m_siteClassifier->GetSiteKind(wz::helpers::text::ToUtf8(url), &kind));
    // A kind matters only while its own flag is on: a partner site with excludePartnerSites off
    // and excludeIncompatibleSites on passes both tests and ends as Applies.
    if (kind == IncompatibleSiteKind && excludeIncompatibleSites) {
        return SiteBlockingStatus::Incompatible;
    }
    if (kind == PartnerSiteKind && excludePartnerSites) {
        return SiteBlockingStatus::Partner;
    }
    return SiteBlockingStatus::Applies;
}

} // namespace wz::dnt_facade
