/*
 * Builds a host for the module from a data folder, starts the features that the options ask for
 * and runs requests through them. Start guards StartOrThrow, which loads the configuration, has
 * the constructor publish the host's services, and then offers the module's services, the shared
 * ones and the chosen features. The locators are layered: the host's own lies at the bottom, and
 * over it lie the one given to the module and one for each of the two URL databases. RequestFor
 * prepares a request that Check sends through the pipeline. Release takes the features down before
 * the services and locators that they use.
 */
#include "host/stand_in_host.h"

#include "app_core/environment.h"
#include "app_core/timer_service.h"
#include "app_ctrl/process_culture.h"
#include "app_ctrl/process_monitor.h"
#include "host/ascii.h"
#include "host/categorization_services.h"
#include "host/component_storage_resolver.h"
#include "host/data_storage_factory.h"
#include "host/data_storage_subscription.h"
#include "host/data_tree_reader.h"
#include "host/descriptor_registry.h"
#include "host/environment.h"
#include "host/json_serializer.h"
#include "host/json_writer.h"
#include "host/localization.h"
#include "host/persistent_storage.h"
#include "host/process_culture.h"
#include "host/process_monitor.h"
#include "host/record_serializer.h"
#include "host/response_pages.h"
#include "host/shared_feature_services.h"
#include "host/supported_process_registry.h"
#include "host/timer_service.h"
#include "host/unpacker.h"
#include "host/url_host.h"
#include "host/utf8_text.h"
#include "internal/helpers/settings_descriptors/anti_banner_settings_descriptors.h"
#include "internal/helpers/settings_descriptors/anti_phishing_settings_descriptors.h"
#include "internal/helpers/settings_descriptors/dnt_settings_descriptors.h"
#include "internal/oxa/boundary.h"
#include "internal/platform/address_text.h"
#include "internal/platform/program_path.h"
#include "localization_manager/localization_manager.h"
#include "oxa/serialization.h"
#include "storage/data_tree.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

namespace wz::host {
namespace {

constexpr std::uint16_t HttpPort = 80;
constexpr std::uint16_t HttpsPort = 443;
constexpr std::string_view HttpsScheme = "https:";
// Beside the program, as the build leaves it.
constexpr const char* HeuristicEngineFileName = WZ_HEURISTIC_ENGINE_FILE_NAME;
// The heuristic engine's component, in the data folder's storage/.
constexpr const char16_t* HeuristicComponentKey = u"heuristic";
constexpr const char16_t* HeuristicComponentPath = u"heuristic";

// The process of the table that is first to have a culture, else the first; 0 for none.
std::uint32_t ClientProcessOf(const HostConfig& config)
{
    // Cultures are looked up by image file name in UTF-8. With processes 10 and 20, where only the
    // image of 20 has a culture, the answer is 20; with no culture at all it is 10.
    for (const ProcessRecord& process : config.processes) {
        if (config.cultures.contains(Utf8(process.imageFileName))) {
            return process.processId;
        }
    }
    return config.processes.empty() ? 0 : config.processes.front().processId;
}

// The first IPv4 address of `host` in the DNS table, in the pipeline's layout, with `port`.
wz::http::SocketAddress ServerAddressOf(const DnsTable& dns, std::string_view host, std::uint16_t port)
{
    // Returned as it is when no entry yields an address, so an unknown host is not reported as an
    // error.
    wz::http::SocketAddress server;
    for (const DnsEntry& entry : dns) {
        if (!EqualIgnoringAsciiCase(entry.name, host)) {
            continue;
        }
        // A matching entry without a usable address does not end the search: the outer loop goes
        // on, and a later entry of the same name can still answer.
        for (const std::string& text : entry.addresses) {
            oxa::platform::SocketAddress address;
            // Text that does not parse as an IPv4 address is passed over, not reported.
            if (!oxa::platform::ParseAddressText(text.c_str(), oxa::platform::AddressFamily::IPv4, address)) {
                continue;
            }
            // The first octet is the most significant byte of the word.
            const std::uint32_t word = (std::uint32_t{address.bytes[0]} << 24U) |
                                       (std::uint32_t{address.bytes[1]} << 16U) |
                                       (std::uint32_t{address.bytes[2]} << 8U) | std::uint32_t{address.bytes[3]};
            std::memcpy(server.data, &word, sizeof(word));
            std::memcpy(server.data + sizeof(word), &port, sizeof(port));
            server.family = wz::http::AddressFamily::Ipv4;
            return server;
        }
    }
    return server;
}

// The descriptor registry, JSON writers and JSON serializer with which the module prints the
// records that the host configures it with; published before any feature starts, since a feature
// prints its settings as it takes them.
void PublishRecordPrinting(ServiceLocator& locator)
{
    // The registry is made from this list alone, so a new kind of settings record that the module
    // is to print needs an entry here. The array is static, so it outlives this call.
    static const oxa::SerObjDescriptor* const Descriptors[] = {
        oxa::ser::DescriptorOf<wz::anti_phishing_facade::AntiPhishingFacadeSettings>(),
        oxa::ser::DescriptorOf<wz::anti_banner::TaskSettings>(),
        oxa::ser::DescriptorOf<wz::anti_banner::TaskPerUserSettings>(),
        oxa::ser::DescriptorOf<wz::anti_banner::TaskUserSettings>(),
        oxa::ser::DescriptorOf<wz::EnabledString16>(),
        oxa::ser::DescriptorOf<wz::dnt::DntTaskSettings>(),
        oxa::ser::DescriptorOf<wz::dnt::DntSiteExclusion>(),
        oxa::ser::DescriptorOf<wz::dnt::DntTrackingServiceSetting>()};
    locator.Publish(CreateDescriptorRegistry(Descriptors).Get());
    locator.Publish(CreateJsonWriterFactory().Get());
    locator.Publish(CreateJsonSerializer().Get());
}

} // namespace

oxa::result_t StandInHost::Start(const Module& module, const StandInHostOptions& options,
                                 std::unique_ptr<StandInHost>& host, std::string& reason)
{
    // StartOrThrow lets most of its exceptions pass; they end here as a code.
    const oxa::result_t code = oxa::AtBoundarySilently([&] { return StartOrThrow(module, options, host, reason); });
    // An empty `reason` is taken to mean that no step has reported, so the string should be empty
    // when it comes in: old text in it would keep this line from being written.
    if (oxa::Failed(code) && reason.empty()) {
        // The host's own parts (its drovan root, the tasks' settings) use the allocator and the
        // services that it may have been told to fail, and throw.
        reason = "the host cannot start its own parts: " + Hex(code);
    }
    return code;
}

oxa::result_t StandInHost::StartOrThrow(const Module& module, const StandInHostOptions& options,
                                        std::unique_ptr<StandInHost>& host, std::string& reason)
{
    // Owned here until the last step. Any early return destroys the half-started host, whose
    // destructor releases the features that already run, and leaves `host` as it was.
    std::unique_ptr<StandInHost> started;
    CategorizationHostParts categorization;
    try {
        HostConfig hostConfig = LoadHostConfig(options.dataFolder / HostConfigFileName);
        LocalizationTable texts = LoadLocalization(options.dataFolder / LocalizationFolderName);
        // Read before the next line moves the texts away.
        categorization.viewCategories = NamedCategories(texts);
        const auto localization = CreateLocalizationManager(std::move(texts));
        // The constructor publishes the localization manager and the locator holds on to it, so
        // the local holder may end with this block.
        started.reset(new StandInHost(module, std::move(hostConfig), options, localization.Get()));
    } catch (const HostConfigError& error) {
        // The three kinds of error caught here share one code, and the text in `reason` tells them
        // apart. Any other exception goes on to the boundary in Start.
        reason = error.what();
        return oxa::result::BasesCorrupted;
    } catch (const LocalizationError& error) {
        reason = error.what();
        return oxa::result::BasesCorrupted;
    } catch (const std::filesystem::filesystem_error& error) {
        reason = error.what();
        return oxa::result::BasesCorrupted;
    }

    // Offered whatever the options say, and ahead of all else, since the later steps are given the
    // same locator to find their services in.
    if (const oxa::result_t code =
            ModuleServices::Offer(module, started->Locator(), options.dataFolder, started->m_moduleServices, reason);
        oxa::Failed(code)) {
        return code;
    }
    // These four are run by one services object, so any one of them is enough to start it.
    const bool categoryBlockers = options.siteBlocker || options.harmful || options.adware || options.arenix;
    // The shared services are offered once, however many features are on. With only `dnt` set, the
    // shared and the categorization services start and then DntServices alone; with no feature
    // set, this block is skipped.
    if (options.antiMalware || options.antiPhishing || options.antiBanner || categoryBlockers || options.dnt) {
        // The zone list is kept in the host and not in a local, so that Release can choose when it
        // goes.
        if (const oxa::result_t code =
                OfferSharedFeatureServices(module, started->Locator(), options.dataFolder, started->m_zoneList, reason);
            oxa::Failed(code)) {
            return code;
        }
        if (const oxa::result_t code = OfferCategorizationServices(module, started->Locator(), categorization, reason);
            oxa::Failed(code)) {
            return code;
        }
    }
    if (options.antiMalware) {
        // The parts point into `started`. The host lives on the heap and only the pointer that
        // owns it moves at the end, so these addresses stay good after Start returns; the same
        // holds for the parts of the other features.
        const AntiMalwareHostParts parts{started->config.antiMalware, started->m_databaseLocator.get(),
                                         &started->approver, &started->verdictEvents};
        if (const oxa::result_t code =
                AntiMalwareServices::Offer(module, started->Locator(), parts, started->m_antiMalware, reason);
            oxa::Failed(code)) {
            return code;
        }
    }
    if (options.antiPhishing) {
        // This feature gets the locator that serves the phishing database, not the one of
        // anti-malware. The engine file is looked for beside the program, whatever the data folder
        // is.
        const AntiPhishingHostParts parts{started->config.antiPhishing, started->m_phishingDatabaseLocator.get(),
                                          oxa::platform::ProgramPath().parent_path() / HeuristicEngineFileName,
                                          &started->phishingApprover, &started->filterEvents};
        if (const oxa::result_t code =
                AntiPhishingServices::Offer(module, started->Locator(), parts, started->m_antiPhishing, reason);
            oxa::Failed(code)) {
            return code;
        }
    }
    if (options.antiBanner) {
        // The task manager is the same object that the host locator serves. Release clears it only
        // after this feature has gone.
        if (const oxa::result_t code = AntiBannerServices::Offer(module, started->Locator(), options.dataFolder,
                                                                 started->taskManager, started->m_antiBanner, reason);
            oxa::Failed(code)) {
            return code;
        }
    }
    if (categoryBlockers) {
        // The addresses are filled in whichever blockers are on; the four flags carry the choice.
        const CategoryBlockerHostParts parts{.siteBlocker = options.siteBlocker,
                                             .harmful = options.harmful,
                                             .adware = options.adware,
                                             .arenix = options.arenix,
                                             .harmfulApprover = &started->harmfulApprover,
                                             .harmfulEvents = &started->harmfulEvents,
                                             .adwareApprover = &started->adwareApprover,
                                             .adwareEvents = &started->adwareEvents,
                                             .blockedSites = &started->blockedSites,
                                             .tracer = &started->m_core->tracer};
        if (const oxa::result_t code =
                CategoryBlockerServices::Offer(module, started->Locator(), parts, started->m_categoryBlockers, reason);
            oxa::Failed(code)) {
            return code;
        }
    }
    if (options.dnt) {
        // Null marks a part that the options leave out. This applies to the not-tracking sink, the
        // plugin and the parent pages; the other pointers are given in every case.
        DntHostParts parts{.engine = &started->dntEngine,
                           .classifier = &started->dntSites,
                           .converter = &started->textConverter,
                           .trackingBlockEvents = &started->trackingBlockEvents,
                           .notTrackingEvents = options.dntNotTrackingSink ? &started->notTrackingEvents : nullptr,
                           .plugin = options.dntPlugin ? &started->dntPlugin : nullptr,
                           .parentPages = options.dntParentPages ? &started->parentPages : nullptr,
                           .dns = started->config.dns,
                           .processingMode = started->config.dnt.processingMode,
                           .tracer = &started->m_core->tracer};
        if (const oxa::result_t code =
                DntServices::Offer(module, started->Locator(), parts, started->taskManager, started->m_dnt, reason);
            oxa::Failed(code)) {
            return code;
        }
    }
    // Reached only when every chosen feature has started. A host that `host` already owned is
    // destroyed by this assignment.
    host = std::move(started);
    return oxa::result::Ok;
}

// Members take their data from `config` and not from `hostConfig`, which has been moved from by
// then. This works only while `config` is declared before them, since members are initialised in
// order of declaration; likewise `moduleLoads` must come before the two loaders that share it. The
// body then builds the locators from the bottom up and fills them, so that the host's services are
// in place before StartOrThrow offers anything.
StandInHost::StandInHost(const Module& module, HostConfig hostConfig, const StandInHostOptions& options,
                         localization_manager::ILocalizationManager* localization)
    : config(std::move(hostConfig)),
      urlDatabase(config.urlDatabase),
      phishingUrlDatabase(config.phishingUrlDatabase),
      suspiciousDomains(config.suspiciousDomains),
      categorizationEngines(config.webCategories, config.pageWords, config.financeSites),
      harmfulApprover(config.refusedBlocks.harmful),
      adwareApprover(config.refusedBlocks.adware),
      dntEngine(config.dnt.trackingServices),
      dntSites(config.dnt.siteKinds),
      moduleLoads(std::make_shared<ModuleLoads>(DefaultModuleCopiesFolder())),
      persistentStorage(CreateControlledPersistentStorage(options.persistentFolder)),
      m_storageModuleLoader(moduleLoads),
      m_fileModuleLoader(moduleLoads),
      m_cloud(std::make_unique<UrlInfoService>(config.cloud)),
      m_core(options.traces != nullptr ? std::make_unique<CoreServices>(*options.traces)
                                       : std::make_unique<CoreServices>()),
      m_clientProcessId(ClientProcessOf(config))
{
    // Set before the drovan root is built below, so that a request made by the root can be the one
    // that fails.
    m_core->allocator.FailRequest(options.failingAllocation);
    m_core->tracer.TraceUpTo(options.traceLevel);
    ServiceLocator& hostLocator = m_core->locator;
    // Its locators keep no requests: no test of this host reads them, and keeping each would take
    // a lock.
    hostLocator.KeepRequests(false);
    // Recording is switched off object by object, so a new member that keeps records needs a line
    // here as well.
    if (!options.keepRecords) {
        normalizationService.KeepRecords(false);
        httpClient.KeepRecords(false);
        verdictEvents.KeepRecords(false);
        urlDatabase.KeepRecords(false);
        phishingUrlDatabase.KeepRecords(false);
        suspiciousDomains.KeepRecords(false);
        phishingApprover.KeepRecords(false);
        filterEvents.KeepRecords(false);
        statistics.KeepRecords(false);
        approver.KeepRecords(false);
        decodeDecision.KeepRecords(false);
        contentBlocker.KeepRecords(false);
        fileSender.KeepRecords(false);
        m_cloud->KeepRecords(false);
        antiBannerSinks.KeepRecords(false);
        categorizationEngines.KeepRecords(false);
        browserContentBlocker.KeepRecords(false);
        harmfulApprover.KeepRecords(false);
        harmfulEvents.KeepRecords(false);
        adwareApprover.KeepRecords(false);
        adwareEvents.KeepRecords(false);
        blockedSites.KeepRecords(false);
        dntEngine.KeepRecords(false);
        dntSites.KeepRecords(false);
        trackingBlockEvents.KeepRecords(false);
        notTrackingEvents.KeepRecords(false);
        dntPlugin.KeepRecords(false);
        parentPages.KeepRecords(false);
    }
    // Set while no feature is running yet, so the very first call to the engine can already fail.
    for (const auto& [call, code] : options.dntEngineFailures) {
        dntEngine.Fail(call, code);
    }
    m_drovan = std::make_unique<DrovanHost>(hostLocator);
    // The body transformers are the module's objects, so they are made with the module's locator,
    // which serves the module's services (the ICU initializer among them) and the host's.
    m_locator = std::make_unique<ServiceLocator>(&hostLocator);
    m_locator->KeepRequests(false);
    // A withheld service is refused in both locators: the module's locator has entries of its own,
    // and the database locators go straight to the host's. The drovan root is already built here,
    // so whatever it looked up while being made was not withheld.
    for (const oxa::iid_t iid : options.withheldServices) {
        hostLocator.Fail(iid, oxa::result::NotFound);
        m_locator->Fail(iid, oxa::result::NotFound);
    }
    // The function keeps a reference to `module` and the address of this host, so the module must
    // outlive the pipeline's use of it and the host must stay where it is. It reads m_locator at
    // each call, so it can make objects only until Release resets that locator.
    m_pipeline = std::make_unique<HttpPipeline>(m_locator.get(), [&module, this](oxa::clsid_t classId) {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        if (oxa::Failed(module.GetObjectFactory(m_locator.get(), classId, factory.Receive()))) {
            // Whatever a failed call left in the pointer is dropped without a release, so the
            // pipeline gets an empty holder.
            factory.Detach();
        }
        return factory;
    });

    // Members of the host are published by address, with the interface spelled out because their
    // own type is the concrete class. What the Create functions return is often a temporary, which
    // lives on only because the locator holds it.
    hostLocator.Publish<app_core::IUrlTextNormalizer>(&textNormalizer);
    hostLocator.Publish<app_core::IUrlNormalizationService>(&normalizationService);
    // One constant table serves the process monitor, the file hash provider and the process
    // information provider, so the three agree on which processes exist.
    const auto processes = std::make_shared<const ProcessTable>(config.processes);
    hostLocator.Publish(CreateProcessMonitor(processes).Get());
    hostLocator.Publish(CreateFileHashProvider(processes).Get());
    hostLocator.Publish(
        CreateSupportedProcessRegistry(std::make_shared<const SupportedProcessTable>(config.supportedProcesses)).Get());
    hostLocator.Publish<app_core::task_manager::ITaskManager>(&taskManager);
    hostLocator.Publish(CreateProcessInfoProvider(processes).Get());
    hostLocator.Publish(CreateCultureProvider(config.cultures).Get());
    hostLocator.Publish(localization);
    hostLocator.Publish(CreateEnvironment(config.environment).Get());
    hostLocator.Publish(CreateUnpacker().Get());
    hostLocator.Publish(CreateDataTreeReader().Get());
    hostLocator.Publish(CreateRecordSerializer().Get());
    PublishRecordPrinting(hostLocator);
    hostLocator.Publish<storage::IPersistentStorage>(persistentStorage.Get());
    hostLocator.Publish<app_core::http_client::IHttpClientService>(&httpClient);
    hostLocator.Publish(CreateTimerService().Get());
    statistics.PublishIn(hostLocator);
    m_cloud->PublishIn(hostLocator);
    m_pipeline->PublishIn(hostLocator);
    hostLocator.Publish<plugins::content_blocker::IConsumedContentBlocker>(&contentBlocker);
    hostLocator.Publish<browser_integration::content_blocker::IBrowserContentBlocker>(&browserContentBlocker);
    hostLocator.Publish<antimalware::nbx_facade::ISslConnectionFilter>(&decodeDecision);
    hostLocator.Publish<pnx::IPersistentP2PFileWithInfoSender>(&fileSender);
    antiBannerSinks.PublishIn(hostLocator);
    hostLocator.Publish<browser_integration::anti_banner::ICssBlockingSessionFactory>(&cssBlocking);
    hostLocator.Publish<antiphishing::ISuspiciousDomainDatabase>(&suspiciousDomains);
    hostLocator.Publish<app_core::IStorageModuleLoader>(&m_storageModuleLoader);
    hostLocator.Publish<app_core::IFileModuleLoader>(&m_fileModuleLoader);
    categorizationEngines.PublishIn(hostLocator);
    // The components that the module keeps up to date from a storage of the data folder.
    const auto contents = std::make_shared<StorageContents>(options.dataFolder / StorageFolderName);
    // The factory and the subscription are given the same contents object, so both stand for one
    // storage folder.
    hostLocator.Publish(CreateDataStorageFactory(contents).Get());
    m_storageSubscription = CreateDataStorageSubscription(contents);
    hostLocator.Publish(m_storageSubscription.Get());
    hostLocator.Publish(
        CreateComponentStorageResolver({{HeuristicComponentName, HeuristicComponentKey, HeuristicComponentPath}})
            .Get());

    // Each feature asks for a database of its own under the same ID.
    m_databaseLocator = std::make_unique<ServiceLocator>(&hostLocator);
    m_databaseLocator->KeepRequests(false);
    // Only this entry differs between the two database locators. Published in the host's locator,
    // the two databases would meet under one interface; here each feature finds its own and takes
    // the rest from the parent.
    m_databaseLocator->Publish<antimalware::IUrlMatchingDatabase>(&urlDatabase);
    m_phishingDatabaseLocator = std::make_unique<ServiceLocator>(&hostLocator);
    m_phishingDatabaseLocator->KeepRequests(false);
    m_phishingDatabaseLocator->Publish<antimalware::IUrlMatchingDatabase>(&phishingUrlDatabase);
}

StandInHost::~StandInHost()
{
    // A host dropped halfway through Start goes down in the same order as a complete one. Features
    // that never started have null pointers, and resetting these does nothing, as is also the case
    // after an earlier call to Release.
    Release();
}

ClientRequest StandInHost::RequestFor(const std::string& url, HeaderFields fields) const
{
    ClientRequest request;
    request.url = url;
    request.fields = std::move(fields);
    request.processId = m_clientProcessId;
    const bool https = url.size() >= HttpsScheme.size() &&
                       EqualIgnoringAsciiCase(std::string_view(url).substr(0, HttpsScheme.size()), HttpsScheme);
    request.serverAddress =
        ServerAddressOf(config.dns, HostOfUrl(url), PortOfUrl(url).value_or(https ? HttpsPort : HttpPort));
    return request;
}

ExchangeReport StandInHost::Check(const ClientRequest& request)
{
    // Release resets m_cloud, so a check belongs before it.
    return RunCheckExchange(*m_pipeline, m_cloud.get(), request);
}

void StandInHost::Release()
{
    // The features go in the reverse of the order in which they started, while the services and
    // locators that they were given still exist.
    m_dnt.reset();
    m_categoryBlockers.reset();
    m_antiBanner.reset();
    m_antiPhishing.reset();
    m_antiMalware.reset();
    // With the features gone, the host's own objects let go of what was left in them: open
    // sessions, tasks and what the pipeline holds. The pipeline is cleared and not destroyed.
    cssBlocking.CloseSessions();
    taskManager.Clear();
    m_pipeline->Clear();
    m_cloud.reset();
    // The storage cycle holds the statistics client, which is an object of the module, so it goes
    // before the module's services do.
    m_zoneList.reset();
    m_moduleServices.reset();
    // The locators hold the objects published in them, so these are let go only now, after the
    // features that used them. The host's own locator is the parent of all three and belongs to
    // m_core, which Release does not touch, so no child outlives its parent here.
    m_locator.reset();
    m_phishingDatabaseLocator.reset();
    m_databaseLocator.reset();
}

} // namespace wz::host
