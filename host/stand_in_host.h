// The whole stand-in host, for the tests, wz_host and the benchmarks: every host service made from
// the data folder and published in the host's locator, the module's own locator over it, in which
// the module's services are published and through which its objects are made, the module's URL
// and drovan services, the services that the features share, web categorization with the host's
// categorization and finance engines (categorization_services.h), and the features that the options
// name (anti_malware_services.h, anti_phishing_services.h, anti_banner_services.h,
// category_blocker_services.h, dnt_services.h). It makes and lets go of them in the order that
// their lifetimes need:
// - host objects that never delete themselves outlive every locator that holds them;
// - the database component's locator holds the host's locator, so it goes before it, and after the
//   module's locator, which holds the component;
// - the features go first: the Do Not Track and anti-banner tasks stop and the anti-malware,
//   anti-phishing and category blockers' sessions and facade go, so that their filters leave the
//   pipeline;
// - the heuristic engine's module copies are unloaded when the module's objects that hold them go,
//   and their folder outlives them;
// - the pipeline (its registrations and links), the browser's CSS blocking sessions and the cloud
//   (its waiting lookups) hold objects of the module, so they let them go before the module's
//   locator goes.
// The module must outlive the StandInHost. One thread drives it; the services answer any thread.
#pragma once

#include "host/anti_banner_services.h"
#include "host/anti_banner_sinks.h"
#include "host/anti_malware_services.h"
#include "host/anti_phishing_services.h"
#include "host/anti_phishing_sinks.h"
#include "host/block_approvers.h"
#include "host/browser_content_blocker.h"
#include "host/categorization_engines.h"
#include "host/category_blocker_events.h"
#include "host/category_blocker_services.h"
#include "host/check_exchange.h"
#include "host/content_blocker.h"
#include "host/core_services.h"
#include "host/css_blocking_sessions.h"
#include "host/data_storage_subscription.h"
#include "host/decode_decision.h"
#include "host/dnt_engine.h"
#include "host/dnt_host_services.h"
#include "host/dnt_services.h"
#include "host/drovan.h"
#include "host/file_sender.h"
#include "host/host_config.h"
#include "host/http_client.h"
#include "host/http_exchange.h"
#include "host/http_pipeline.h"
#include "host/http_verdict_events.h"
#include "host/module.h"
#include "host/module_loaders.h"
#include "host/module_services.h"
#include "host/persistent_storage.h"
#include "host/service_locator.h"
#include "host/statistics_sender.h"
#include "host/storage_contents.h"
#include "host/storage_updates.h"
#include "host/suspicious_domains.h"
#include "host/task_manager.h"
#include "host/url_database.h"
#include "host/url_info_service.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "host/verdict_approver.h"
#include "localization_manager/localization_manager.h"
#include "oxa/objptr.h"
#include "storage/persistent_storage.h"
#include "wz/anti_malware/monitor.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace wz::host {

struct StandInHostOptions
{
    std::filesystem::path dataFolder;
    // Levels up to it are traced.
    std::uint32_t traceLevel = std::numeric_limits<std::uint32_t>::max();
    // Where the persistent storage commits its blobs; empty keeps them in memory.
    std::filesystem::path persistentFolder;
    // Where the tracer writes its records; null keeps them in memory.
    std::ostream* traces = nullptr;
    // Which features are offered; the module's URL and drovan services always are, and the
    // statistics client and response provider whenever a feature is.
    bool antiMalware = true;
    bool antiPhishing = true;
    bool antiBanner = true;
    bool siteBlocker = true;
    bool harmful = true;
    bool adware = true;
    bool arenix = true;
    bool dnt = true;
    // Do Not Track's optional host services: the not-tracking sink, the browser plug-in and the
    // parent-page provider.
    bool dntNotTrackingSink = true;
    bool dntPlugin = true;
    bool dntParentPages = true;
    // The calls of the tracking-protection engine that fail from the start, with their codes.
    std::vector<std::pair<DntEngineCall, oxa::result_t>> dntEngineFailures;
    // The request to the host's allocator that answers null, counted from its first (1); 0 fails
    // none. A later one is chosen through Core().allocator.
    std::uint32_t failingAllocation = 0;
    // Whether the host's services keep what they were asked and sent, for the tests to read. A host
    // that serves any number of exchanges turns that off, since the records would grow with them.
    bool keepRecords = true;
    // Services that the host's locators answer as missing (0x8000004C), whoever published them: a
    // host that lacks them.
    std::vector<oxa::iid_t> withheldServices;

    // Offers none of the features that block by category or list: the web site blocker and the
    // harmful, adware and online-game blockers.
    void SwitchOffSiteControl() noexcept
    {
        siteBlocker = false;
        harmful = false;
        adware = false;
        arenix = false;
    }
    // Offers Do Not Track with none of its optional host services.
    void LeaveOutDntOptionals() noexcept
    {
        dntNotTrackingSink = false;
        dntPlugin = false;
        dntParentPages = false;
    }
};

class StandInHost
{
public:
    // The host of `options`, with its services offered: the anti-malware monitor session
    // registered and the anti-banner and Do Not Track tasks running, as the options say. A data
    // folder whose host.json or localization/ cannot be used answers 0x80000069 and the module's
    // failures their codes; `host` is then left as it was and `reason` says in one line what and
    // where.
    static oxa::result_t Start(const Module& module, const StandInHostOptions& options,
                               std::unique_ptr<StandInHost>& host, std::string& reason);

    StandInHost(const StandInHost&) = delete;
    StandInHost& operator=(const StandInHost&) = delete;
    ~StandInHost();

    // The tracer, allocator and host locator.
    CoreServices& Core() noexcept
    {
        return *m_core;
    }
    // The module's locator: its services, and the host's through it.
    ServiceLocator& Locator() noexcept
    {
        return *m_locator;
    }
    HttpPipeline& Pipeline() noexcept
    {
        return *m_pipeline;
    }
    // Null after Release.
    UrlInfoService* Cloud() noexcept
    {
        return m_cloud.get();
    }
    DrovanHost& Drovan() noexcept
    {
        return *m_drovan;
    }
    // The host's storage updates: an update of the storage "heuristic" brings the heuristic engine
    // new content.
    DataStorageSubscription& StorageSubscription() noexcept
    {
        return *m_storageSubscription;
    }
    // The statistics client's storage cycle: an update of a folder that holds the zone file
    // (webnetstat_zones.json) brings the client a new zone list. Null when no feature is offered,
    // and after Release.
    StorageUpdates* ZoneList() noexcept
    {
        return m_zoneList.get();
    }
    // Null when the anti-malware stack is not offered, and after Release.
    wz::anti_malware::IMonitorSession* Session() const noexcept
    {
        return m_antiMalware ? m_antiMalware->Session() : nullptr;
    }
    // Null when the anti-phishing stack is not offered, and after Release.
    wz::anti_phishing::IMonitorSession* AntiPhishingSession() const noexcept
    {
        return m_antiPhishing ? m_antiPhishing->Session() : nullptr;
    }
    // Null when anti-banner is not offered, and after Release.
    AntiBannerServices* AntiBanner() const noexcept
    {
        return m_antiBanner.get();
    }
    // Null when none of the four category blockers is offered, and after Release; a feature that
    // the module does not serve has no session in it.
    CategoryBlockerServices* CategoryBlockers() const noexcept
    {
        return m_categoryBlockers.get();
    }
    // Null when Do Not Track is not offered, and after Release; a module that does not serve it
    // leaves it without components (DntServices::Offered).
    DntServices* Dnt() const noexcept
    {
        return m_dnt.get();
    }

    // The client's request for `url` (http or https), with `fields`: from the process of the table
    // that is first to have a culture (the first process when none has one), to the first IPv4
    // address that the DNS table gives the URL's host, if any. An https URL counts as decoded: the
    // exchange asks no TLS filter.
    ClientRequest RequestFor(const std::string& url, HeaderFields fields = {}) const;
    // One whole exchange, as `wz_host check` runs it (RunCheckExchange). The cloud must not be
    // holding its answers.
    ExchangeReport Check(const ClientRequest& request);

    // Lets every object of the module go, as a host does before it unloads the module: the Do Not
    // Track task (stopped) and its components, the monitor sessions and the web site blocker's
    // facade, the anti-banner task (stopped), the browser's CSS blocking sessions,
    // the task manager's tasks and their settings, the pipeline's registrations and links, the cloud's waiting lookups
    // (dropped unanswered: the cloud answers no more), the module's services and its locator. The host's services stay
    // for inspection. Exchanges of the caller's must have gone before. Done once; the destructor does it too.
    void Release();

    const HostConfig config;
    UrlTextNormalizer textNormalizer;
    UrlNormalizationService normalizationService;
    VerdictApprover approver;
    HttpVerdictEvents verdictEvents;
    DecodeDecision decodeDecision;
    FileSender fileSender;
    ContentBlocker contentBlocker;
    BrowserContentBlocker browserContentBlocker;
    AntiBannerSinks antiBannerSinks;
    CssBlockingSessionFactory cssBlocking;
    UrlDatabase urlDatabase;
    UrlDatabase phishingUrlDatabase;
    SuspiciousDomains suspiciousDomains;
    // The categorization and finance engines of the host.json tables.
    CategorizationEngines categorizationEngines;
    PhishingVerdictApprover phishingApprover;
    FilterEventsRecorder filterEvents;
    // The category blockers' callbacks; the approvers refuse what host.json's refusedBlocks lists.
    HarmfulBlockApprover harmfulApprover;
    HarmfulEventsRecorder harmfulEvents;
    AdwareBlockApprover adwareApprover;
    AdwareEventsRecorder adwareEvents;
    BlockedSitesRecorder blockedSites;
    // Do Not Track's host services, from host.json's "dnt"; the options say which are published.
    DntEngine dntEngine;
    DntSiteClassifier dntSites;
    TextConverter textConverter;
    TrackingBlockEvents trackingBlockEvents;
    NotTrackingEvents notTrackingEvents;
    DntPlugin dntPlugin;
    ParentPages parentPages;
    // The heuristic engine's loads.
    const std::shared_ptr<ModuleLoads> moduleLoads;
    StatisticsSender statistics;
    TaskManager taskManager;
    // Published as the host's persistent storage; the tests make its calls fail through it.
    const oxa::objptr_t<ControlledPersistentStorage> persistentStorage;
    // The host's HTTP client service: it answers from the table that the tests fill.
    HttpClientService httpClient;

private:
    // Start, whose host's own parts throw when they fail.
    static oxa::result_t StartOrThrow(const Module& module, const StandInHostOptions& options,
                                      std::unique_ptr<StandInHost>& host, std::string& reason);
    StandInHost(const Module& module, HostConfig hostConfig, const StandInHostOptions& options,
                localization_manager::ILocalizationManager* localization);

    // Made first; gone after every locator that holds them.
    StorageModuleLoader m_storageModuleLoader;
    FileModuleLoader m_fileModuleLoader;
    oxa::objptr_t<DataStorageSubscription> m_storageSubscription;
    std::unique_ptr<UrlInfoService> m_cloud;
    std::unique_ptr<DrovanHost> m_drovan;
    std::unique_ptr<CoreServices> m_core;
    std::unique_ptr<HttpPipeline> m_pipeline;
    std::unique_ptr<ServiceLocator> m_databaseLocator;
    std::unique_ptr<ServiceLocator> m_phishingDatabaseLocator;
    std::unique_ptr<ServiceLocator> m_locator;
    std::unique_ptr<ModuleServices> m_moduleServices;
    std::unique_ptr<StorageUpdates> m_zoneList;
    std::unique_ptr<AntiMalwareServices> m_antiMalware;
    std::unique_ptr<AntiPhishingServices> m_antiPhishing;
    std::unique_ptr<AntiBannerServices> m_antiBanner;
    std::unique_ptr<CategoryBlockerServices> m_categoryBlockers;
    std::unique_ptr<DntServices> m_dnt;
    std::uint32_t m_clientProcessId = 0;
};

} // namespace wz::host
