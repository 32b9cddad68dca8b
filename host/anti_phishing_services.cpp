/*
 * Builds the stack in stages and stops at the first one that fails. Within a stage a component is
 * created by class ID, asked for its further interfaces, given its settings where it takes them,
 * and only then published, so the locator gets no half-configured component. The helpers answer
 * just true or false; the code of the failure stays in the one Offering that they share. The
 * monitor and its session come last, once the other components are in the locator, and are not
 * published: the AntiPhishingServices object holds them.
 */
#include "host/anti_phishing_services.h"

#include "host/module_offering.h"
#include "oxa/objptr.h"
#include "traffic_processing/ssl.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/heuristic.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing/stable_facade.h"
#include "wz/anti_phishing/suspicious_domain.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/facade_settings.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/sessions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace wz::host {
namespace {

namespace anti_phishing = wz::anti_phishing;
namespace facade = wz::anti_phishing_facade;

// The white list, the counters and the events that every analyzer and session shares.
bool OfferVerdictServices(Offering& offering, ServiceLocator& locator)
{
    // Both pointers come from one component: the second interface is queried from the object just
    // created, so whoever takes either one works with the same white list.
    oxa::objptr_t<anti_phishing::ITemporaryWhiteUrls> whiteUrls;
    oxa::objptr_t<facade::IAntiPhishingFacadeManager> manager;
    if (!offering.Create("temporary white list", anti_phishing::TemporaryWhiteUrlsClassId, whiteUrls) ||
        !offering.Query("temporary white list", *whiteUrls, manager)) {
        return false;
    }
    // Each interface is published on its own, under the class ID of the component that has both.
    // The local pointers drop their references when the function returns; from then on the
    // locator's hold keeps the component alive.
    locator.Publish(whiteUrls.Get(), anti_phishing::TemporaryWhiteUrlsClassId);
    locator.Publish(manager.Get(), anti_phishing::TemporaryWhiteUrlsClassId);

    // The dispatcher subscribes the counters that it finds, so they come first.
    oxa::objptr_t<anti_phishing::IStatisticsProvider> statistics;
    if (!offering.Create("statistics counters", anti_phishing::AntiPhishingStatisticsAggregatorClassId, statistics)) {
        return false;
    }
    locator.Publish(statistics.Get(), anti_phishing::AntiPhishingStatisticsAggregatorClassId);

    // One dispatcher again gives two interfaces. Nothing of it is published until both are at
    // hand, so a missing subscription interface does not leave the events interface alone in the
    // locator.
    oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEvents> events;
    oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEventsSubscription> subscription;
    if (!offering.Create("detection events dispatcher", anti_phishing::DetectionEventsSubscriptionDispatcherClassId,
                         events) ||
        !offering.Query("detection events dispatcher", *events, subscription)) {
        // The white list and the counters published above stay in the locator; no stage takes back
        // what it has already offered.
        return false;
    }
    locator.Publish(events.Get(), anti_phishing::DetectionEventsSubscriptionDispatcherClassId);
    locator.Publish(subscription.Get(), anti_phishing::DetectionEventsSubscriptionDispatcherClassId);
    return true;
}

// Construct runs before either interface is published, so a component that finds the settings in
// the locator finds them already filled in.
bool OfferFacadeSettings(Offering& offering, ServiceLocator& locator, const AntiPhishingConfig& settings)
{
    oxa::objptr_t<facade::IConstruct> construct;
    oxa::objptr_t<anti_phishing::IAntiPhishingFacadeSettings> facadeSettings;
    oxa::objptr_t<facade::ISettings> settingsAccess;
    if (!offering.Create("facade settings", facade::AntiPhishingFacadeClassId, construct) ||
        !offering.Query("facade settings", *construct, facadeSettings) ||
        !offering.Query("facade settings", *construct, settingsAccess)) {
        return false;
    }
    // Only the field set here comes from the host's configuration; the others keep the defaults of
    // the structure. The module takes the flag as a number, so true becomes 1 and false 0.
    facade::AntiPhishingFacadeSettings record;
    record.acceptSilentHeuristicVerdicts = settings.acceptSilentHeuristicVerdicts ? 1 : 0;
    if (!offering.Succeeded("facade settings", "its settings", construct->Construct(&record))) {
        return false;
    }
    locator.Publish(facadeSettings.Get(), facade::AntiPhishingFacadeClassId);
    locator.Publish(settingsAccess.Get(), facade::AntiPhishingFacadeClassId);
    return true;
}

// The database and the heuristic engine, each taken when it is first needed.
bool OfferAnalyzers(Offering& offering, ServiceLocator& locator, const AntiPhishingHostParts& host)
{
    namespace deterministic = anti_phishing::deterministic;
    // This component is created with the database locator instead of the one that the other
    // components get. The pointer is dereferenced here and is null by default in
    // AntiPhishingHostParts, so the caller must set it before calling Offer.
    oxa::objptr_t<deterministic::IConstruct> database;
    oxa::objptr_t<deterministic::IPlainUrlAnalyzer> databaseAnalyzer;
    if (!offering.Create("database component", deterministic::AntiPhishingClassId, *host.databaseLocator, database) ||
        !offering.Query("database component", *database, databaseAnalyzer)) {
        return false;
    }
    // The braces give the fields their default values; nothing from the host's configuration
    // reaches the database component this way.
    const deterministic::AntiPhishingSettings databaseSettings{};
    if (!offering.Succeeded("database component", "its settings", database->Construct(&databaseSettings))) {
        return false;
    }
    // Although the component was created with its own locator, its analyzer goes into the common
    // one, where the components created later look for it.
    locator.Publish(databaseAnalyzer.Get(), deterministic::AntiPhishingClassId);

    namespace heuristic = anti_phishing::heuristic;
    // The construct interface is needed only to hand over the settings and is not published; other
    // components get to see just the service interface.
    oxa::objptr_t<heuristic::IConstruct2> engine;
    oxa::objptr_t<wz::services::anti_phishing::heuristic::IAntiPhishingService> engineService;
    if (!offering.Create("heuristic component", heuristic::AntiPhishingClassId, engine) ||
        !offering.Query("heuristic component", *engine, engineService)) {
        return false;
    }
    // The database is named by storage component and file, while the engine module is given as a
    // file path: with loadModuleFromStorage at 0 the two come from different places. The path is
    // passed as UTF-16, whatever the native form of std::filesystem::path.
    heuristic::HeuristicSettings engineSettings;
    engineSettings.componentName = HeuristicComponentName;
    engineSettings.databaseFileName = HeuristicDatabaseFileName;
    engineSettings.loadModuleFromStorage = 0;
    engineSettings.modulePath = oxa::string16_t(host.engineModule.u16string().c_str());
    if (!offering.Succeeded("heuristic component", "its settings", engine->Construct(&engineSettings))) {
        return false;
    }
    locator.Publish(engineService.Get(), heuristic::AntiPhishingClassId);
    return true;
}

// The three components here take no settings, so each is published as soon as its interfaces are
// found. If a later one fails, the earlier ones remain published.
bool OfferFacades(Offering& offering, ServiceLocator& locator)
{
    // One component provides all four factories. The chain of || stops at the first interface that
    // is missing, so either all four are published or none.
    oxa::objptr_t<facade::IPlainUrlAnalyzerFactory3> analyzers;
    oxa::objptr_t<facade::IHttpPlainUrlAnalyzerFactory> httpAnalyzers;
    oxa::objptr_t<facade::IMailPlainUrlAnalyzerFactory> mailAnalyzers;
    oxa::objptr_t<facade::IImPlainUrlAnalyzerFactory> imAnalyzers;
    if (!offering.Create("plain facade", facade::AntiPhishingPlainFacadeClassId, analyzers) ||
        !offering.Query("plain facade", *analyzers, httpAnalyzers) ||
        !offering.Query("plain facade", *analyzers, mailAnalyzers) ||
        !offering.Query("plain facade", *analyzers, imAnalyzers)) {
        return false;
    }
    locator.Publish(analyzers.Get(), facade::AntiPhishingPlainFacadeClassId);
    locator.Publish(httpAnalyzers.Get(), facade::AntiPhishingPlainFacadeClassId);
    locator.Publish(mailAnalyzers.Get(), facade::AntiPhishingPlainFacadeClassId);
    locator.Publish(imAnalyzers.Get(), facade::AntiPhishingPlainFacadeClassId);

    oxa::objptr_t<facade::IHttpSessionFactory> httpSessions;
    oxa::objptr_t<facade::IMailSessionFactory> mailSessions;
    if (!offering.Create("session facade", facade::AntiPhishingSessionFacadeClassId, httpSessions) ||
        !offering.Query("session facade", *httpSessions, mailSessions)) {
        return false;
    }
    locator.Publish(httpSessions.Get(), facade::AntiPhishingSessionFacadeClassId);
    locator.Publish(mailSessions.Get(), facade::AntiPhishingSessionFacadeClassId);

    namespace stable_facade = anti_phishing::stable_facade;
    // The stable facade has a class ID and a factory interface of its own, apart from the plain
    // facade's, so the two do not replace each other in the locator.
    oxa::objptr_t<stable_facade::IPlainUrlAnalyzerFactory> stableAnalyzers;
    if (!offering.Create("stable facade factory", stable_facade::PlainUrlAnalyzerFactoryClassId, stableAnalyzers)) {
        return false;
    }
    locator.Publish(stableAnalyzers.Get(), stable_facade::PlainUrlAnalyzerFactoryClassId);
    return true;
}

// Published under its class ID, which the filters name when they ask for it.
bool OfferTlsFilter(Offering& offering, ServiceLocator& locator)
{
    using anti_phishing::suspicious_domain::SslFilterClassId;
    oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilter> filter;
    if (!offering.Create("suspicious-domain TLS filter", SslFilterClassId, filter)) {
        return false;
    }
    locator.Publish(filter.Get(), SslFilterClassId);
    return true;
}

} // namespace

// Takes over the caller's references. Members are destroyed in reverse order of declaration, so
// the session is released before the monitor that made it; keep m_monitor declared first.
AntiPhishingServices::AntiPhishingServices(oxa::objptr_t<anti_phishing::IMonitor> monitor,
                                           oxa::objptr_t<anti_phishing::IMonitorSession> session)
    : m_monitor(std::move(monitor)), m_session(std::move(session))
{}

// The stages run from left to right and the first false skips the rest, so their order in the
// condition is the order of creation. `services` is touched only at the end, when nothing can be
// refused any more.
oxa::result_t AntiPhishingServices::Offer(const Module& module, ServiceLocator& locator,
                                          const AntiPhishingHostParts& host,
                                          std::unique_ptr<AntiPhishingServices>& services, std::string& reason)
{
    // One Offering serves every stage and the monitor, so Code() gives the failure of whichever
    // step stopped the work, and the helpers need not pass codes back.
    Offering offering(module, locator, reason);
    if (!OfferVerdictServices(offering, locator) || !OfferFacadeSettings(offering, locator, host.settings) ||
        !OfferAnalyzers(offering, locator, host) || !OfferFacades(offering, locator) ||
        !OfferTlsFilter(offering, locator)) {
        return offering.Code();
    }

    oxa::objptr_t<anti_phishing::IMonitor> monitor;
    oxa::objptr_t<anti_phishing::IAntiPhishingMonitorConstruct> construct;
    if (!offering.Create("monitor", anti_phishing::MonitorClassId, monitor) ||
        !offering.Query("monitor", *monitor, construct)) {
        return offering.Code();
    }
    // As with the facade settings, the monitor is configured before it is used: CreateSession is
    // called only after Construct has succeeded.
    anti_phishing::MonitorSettings monitorSettings;
    monitorSettings.sslFilterEnabled = host.settings.sslFilterEnabled ? 1 : 0;
    if (!offering.Succeeded("monitor", "its settings", construct->Construct(&monitorSettings))) {
        return offering.Code();
    }
    // The approver and the events sink are passed as plain pointers that the host owns. A null
    // filterEvents is passed on as it is.
    const anti_phishing::MonitorSessionParameters parameters{host.verdictApprover, host.filterEvents, nullptr};
    // The conditional yields an int, and initialisation in braces refuses to narrow it to
    // std::uint8_t without the cast.
    const anti_phishing::MonitorSessionSettings sessionSettings{
        static_cast<std::uint8_t>(host.settings.useHeuristicAnalyzer ? 1 : 0)};
    // This call does not go through the Offering, which therefore knows nothing of its failure;
    // the code and the reason have to be set by hand below. Without the Detach, the destructor of
    // `session` would release a reference that was never handed out.
    oxa::objptr_t<anti_phishing::IMonitorSession> session;
    const oxa::result_t created = monitor->CreateSession(&parameters, &sessionSettings, session.Receive());
    if (oxa::Failed(created)) {
        // A failed call hands out no reference, whatever it left in the pointer.
        session.Detach();
        reason = "the monitor refused a session: " + Hex(created);
        return created;
    }
    // The constructor is private, so std::make_unique could not call it. The new object is
    // complete before reset destroys the one that `services` may have held, so for a moment both
    // sessions exist.
    services.reset(new AntiPhishingServices(std::move(monitor), std::move(session)));
    return oxa::result::Ok;
}

} // namespace wz::host
