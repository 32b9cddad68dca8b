// Every class that the module serves, created as a host creates it, through the whole stand-in
// host: each has a factory, each factory builds an object that answers each interface of its class
// and no other, and once the host has let go of everything no block of the host's allocator is
// left and the module lets itself be unloaded and leaves the process. Each class is also made with
// each service of the host withheld in turn: it refuses with the locator's own code and hands out
// nothing, or it stands without the service, offering all its interfaces; either way nothing of it
// stays behind. Where a class stands without a service in a form of its own, a call shows it: it
// answers with the code of the missing service, or works without the service, as a null object
// would, where it needs none.
#include "app_core/facade/settings_upgrade.h"
#include "app_core/service_manager/storage_update.h"
#include "app_core/service_manager/update_delegate.h"
#include "app_core/task_manager/task.h"
#include "app_core/timer_service.h"
#include "host/hex_text.h"
#include "host/host_object.h"
#include "host/module.h"
#include "host/service_locator.h"
#include "host/stand_in_host.h"
#include "host/timer_service.h"
#include "host/web_session_monitor.h"
#include "internal/platform/library.h"
#include "oxa/allocator.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/tracer.h"
#include "plugins/content_blocker/consumed_content_blocker.h"
#include "plugins/dnt/dnt.h"
#include "traffic_processing/http_pipeline.h"
#include "traffic_processing/http_transformer.h"
#include "traffic_processing/ssl.h"
#include "webnetstat/web_net_stat.h"
#include "wz/adware/http_blocker.h"
#include "wz/anti_banner/block_events.h"
#include "wz/anti_banner/control.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/anti_banner/rules_provider_factory.h"
#include "wz/anti_banner/task.h"
#include "wz/anti_banner/task_drovan_settings_converter.h"
#include "wz/anti_banner_facade/filter_factory_provider.h"
#include "wz/anti_banner_facade/response_provider.h"
#include "wz/anti_banner_facade/verdict_feedback.h"
#include "wz/anti_malware/detection_events.h"
#include "wz/anti_malware/deterministic.h"
#include "wz/anti_malware/filter_factory_provider.h"
#include "wz/anti_malware/http_filter_events.h"
#include "wz/anti_malware/http_not_blocked_detect.h"
#include "wz/anti_malware/monitor.h"
#include "wz/anti_malware/pipeline_verdict_approver.h"
#include "wz/anti_malware/response_provider.h"
#include "wz/anti_malware/stable_facade.h"
#include "wz/anti_malware/temporary_white_urls.h"
#include "wz/anti_malware/url_analyzer.h"
#include "wz/anti_malware/verdict_feedback.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/heuristic.h"
#include "wz/anti_phishing/heuristic_engine.h"
#include "wz/anti_phishing/http_filters.h"
#include "wz/anti_phishing/monitor.h"
#include "wz/anti_phishing/response_provider.h"
#include "wz/anti_phishing/stable_facade.h"
#include "wz/anti_phishing/suspicious_domain.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/facade_settings.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/sessions.h"
#include "wz/application_usage_control/events_sink.h"
#include "wz/arenix/monitor.h"
#include "wz/arenix/response_provider.h"
#include "wz/browse_detection/browse_detector.h"
#include "wz/categorization/categorizer_core.h"
#include "wz/categorization/facade.h"
#include "wz/categorization/finance_url_categorizer.h"
#include "wz/categorization/stable_facade.h"
#include "wz/categorization/threat_view.h"
#include "wz/categorization/url_validator.h"
#include "wz/categorization/wcc_view/category_view.h"
#include "wz/categorization/web_content_categorizer_engine.h"
#include "wz/dnt/control.h"
#include "wz/dnt/events.h"
#include "wz/dnt/information.h"
#include "wz/dnt/task.h"
#include "wz/dnt/task_drovan_settings_converter.h"
#include "wz/dnt_engine/engine.h"
#include "wz/dnt_facade/dnt_facade.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"
#include "wz/drovan_adapter/drovan_adapter.h"
#include "wz/facade_server/anti_malware/plain_url_analyzer_async.h"
#include "wz/file_download_control/events_sink.h"
#include "wz/file_download_control/response_provider.h"
#include "wz/harmful/monitor.h"
#include "wz/harmful/response_provider.h"
#include "wz/host_resolver/host_resolver.h"
#include "wz/http/missed_http_detect.h"
#include "wz/http_transformer/transformer_factories.h"
#include "wz/icu/icu_initializer.h"
#include "wz/internet_usage_control/events_sink.h"
#include "wz/internet_usage_control/response_provider.h"
#include "wz/key_word_control/events_sink.h"
#include "wz/personal_info_control/events_sink.h"
#include "wz/personal_info_control/response_provider.h"
#include "wz/response_provider/response_provider.h"
#include "wz/time_control/time_control.h"
#include "wz/url_processing/url.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/visited_site/visited_site_statistics_sender.h"
#include "wz/web_site_blocker/web_site_blocker.h"
#include "wz/web_site_control/events_sink.h"
#include "wz/web_site_control/filter_factory_provider.h"
#include "wz/web_site_control/response_provider.h"
#include "wz/web_site_control/verdict_feedback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One row of the table that drives the tests over all classes. The tests visit only what is
// listed, so a class or an interface added to the module is covered once it is entered here.
struct ModuleClass
{
    // Not owned: a literal in the table, or the text of a form's name, which has to outlive the
    // row built around it.
    const char* name;
    oxa::clsid_t classId;
    // Each interface of the class that has an ID of its own.
    std::vector<oxa::iid_t> interfaces;
};

// Turns a list of interface types into their IDs, in the order given. Naming the types instead of
// the numbers lets the compiler reject a type without an Iid.
template <class... I>
std::vector<oxa::iid_t> Offers()
{
    return {I::Iid...};
}

// An interface that no class of the module implements.
constexpr oxa::iid_t UnofferedInterface = oxa::IServiceLocator::Iid;
// What the host's locator answers for a service that it does not have.
constexpr oxa::result_t MissingService = oxa::result::NotFound;
// One URL that each feature judges, and one that all pass.
constexpr std::array SampleUrls{"http://malware.example.com/",          "http://phishing.example.com/",
                                "http://cloud-malware.example.com/",    "http://cloud-phishing.example.com/",
                                "http://harmful.example.com/",          "http://adware.example.com/",
                                "http://arenix.example.com/",           "http://prohibited.example.com/",
                                "http://tracker.example.net/pixel.gif", "http://www.example.org/"};

const std::vector<ModuleClass>& Classes()
{
    // Built on the first call and kept for the rest of the process, so the references that the
    // tests hold into it stay valid. Each row needs the complete list of interfaces for its class:
    // ExpectOffers asks for what is listed, and an interface left out here is simply not asked
    // for.
    static const std::vector<ModuleClass> Table{
        {"webnetstat::WebNetStat", webnetstat::WebNetStatClassId,
         Offers<webnetstat::IWebNetStat2, webnetstat::IWebNetStat, webnetstat::IUrlReputation,
                webnetstat::IWebNetStatConstruct, app_core::service_manager::IUpdateDelegate,
                app_core::service_manager::IStorageObjectState, app_core::service_manager::IStorageUpdateDelegate>()},
        {"wz::DomainPublicSuffix", wz::DomainPublicSuffixClassId,
         Offers<wz::IPrimaryDomainGetter, wz::IDomainPublicSuffix, app_core::service_manager::IStorageObjectState,
                app_core::service_manager::IStorageUpdateDelegate>()},
        {"wz::DrovanAdapter", wz::DrovanAdapterClassId,
         Offers<wz::web_site_control::IVerdictFeedback, wz::web_site_control::IWebSiteControlEventsSink,
                wz::internet_usage_control::IInternetUsageControlEventsSink,
                wz::key_word_control::IKeyWordControlEventsSink,
                wz::personal_info_control::IPersonalInfoControlEventsSink,
                wz::file_download_control::IFileDownloadControlEventsSink, wz::anti_malware::IPipelineVerdictApprover,
                wz::anti_malware::IVerdictFeedback, wz::anti_malware::IAntiMalwareHttpNotBlockedDetect,
                wz::anti_banner_facade::IAntiBannerVerdictFeedback,
                wz::application_usage_control::IApplicationUsageControlEventsSink>()},
        {"wz::adware::HttpBlocker", wz::adware::HttpBlockerClassId, Offers<wz::adware::IHttpBlocker>()},
        {"wz::anti_banner::AntiBannerControl", wz::anti_banner::AntiBannerControlClassId,
         Offers<wz::anti_banner::IAntiBannerControl>()},
        {"wz::anti_banner::AntiBannerEventsSubscription", wz::anti_banner::AntiBannerEventsSubscriptionClassId,
         Offers<wz::anti_banner::IAntiBannerBlockEventsSubscription, wz::anti_banner::IAntiBannerEventListener>()},
        {"wz::anti_banner::AntiBannerInformation", wz::anti_banner::AntiBannerInformationClassId,
         Offers<wz::anti_banner::IAntiBannerInformation>()},
        {"wz::anti_banner::AntiBannerSiteBlockingStatus", wz::anti_banner::AntiBannerSiteBlockingStatusClassId,
         Offers<wz::anti_banner::IAntiBannerSiteBlockingStatus>()},
        {"wz::anti_banner::AntiBannerTask", wz::anti_banner::AntiBannerTaskClassId,
         Offers<wz::anti_banner::ITaskConstruct, wz::anti_banner::ITaskSettings,
                app_core::task_manager::task::ITask>()},
        {"wz::anti_banner::PartnerInformation", wz::anti_banner::PartnerInformationClassId,
         Offers<wz::anti_banner::IPartnerInformation, app_core::service_manager::IStorageObjectState,
                app_core::service_manager::IStorageUpdateDelegate>()},
        {"wz::anti_banner::RulesProviderFactory", wz::anti_banner::RulesProviderFactoryClassId,
         Offers<wz::anti_banner::IRulesProviderFactory, app_core::service_manager::IStorageObjectState,
                app_core::service_manager::IStorageUpdateDelegate>()},
        {"wz::anti_banner::SettingsUpgrader", wz::anti_banner::SettingsUpgraderClassId,
         Offers<app_core::facade::upgrade::ISettingsUpgrader>()},
        {"wz::anti_banner::TaskDrovanSettingsConverter", wz::anti_banner::TaskDrovanSettingsConverterClassId,
         Offers<wz::anti_banner::ITaskDrovanSettingsConverter>()},
        {"wz::anti_banner_facade::FilterFactoryProvider", wz::anti_banner_facade::FilterFactoryProviderClassId,
         Offers<wz::anti_banner_facade::IFilterFactoryProvider, wz::anti_banner_facade::ISslFilterFactory>()},
        {"wz::anti_malware::AntiMalware", wz::anti_malware::AntiMalwareClassId,
         Offers<wz::anti_malware::IPlainUrlAnalyzerFactory, wz::anti_malware::IHttpPlainUrlAnalyzerFactory,
                wz::anti_malware::IAntiMalwareFacadeManager,
                wz::facade_server::anti_malware::IPlainUrlAnalyzerAsyncFactory,
                wz::anti_malware::IAntiMalwareDetectionEventsSubscription>()},
        {"wz::anti_malware::AntiMalwareStatisticsAggregator", wz::anti_malware::AntiMalwareStatisticsAggregatorClassId,
         Offers<wz::anti_malware::IAntiMalwareDetectionEvents, wz::anti_malware::IAntiMalwareDetectionEventsControl,
                wz::anti_malware::IStatisticsProvider>()},
        {"wz::anti_malware::FilterFactoryProvider", wz::anti_malware::FilterFactoryProviderClassId,
         Offers<wz::anti_malware::IFilterFactoryProvider, wz::anti_malware::IFilterFactoryProviderConstruct>()},
        {"wz::anti_malware::HttpEventsDispatcher", wz::anti_malware::HttpEventsDispatcherClassId,
         Offers<wz::anti_malware::IAntiMalwareHttpFilterEventsSubscription,
                wz::anti_malware::IAntiMalwareHttpFilterEventSink>()},
        {"wz::anti_malware::Monitor", wz::anti_malware::MonitorClassId, Offers<wz::anti_malware::IMonitor>()},
        {"wz::anti_malware::TemporaryWhiteUrls", wz::anti_malware::TemporaryWhiteUrlsClassId,
         Offers<wz::anti_malware::ITemporaryWhiteUrls>()},
        {"wz::anti_malware::deterministic::AntiMalware", wz::anti_malware::deterministic::AntiMalwareClassId,
         Offers<wz::anti_malware::deterministic::IConstruct, wz::anti_malware::deterministic::IPlainUrlAnalyzer>()},
        {"wz::anti_malware::stable_facade::PlainUrlAnalyzerFactory",
         wz::anti_malware::stable_facade::PlainUrlAnalyzerFactoryClassId,
         Offers<wz::anti_malware::stable_facade::IPlainUrlAnalyzerFactory>()},
        {"wz::anti_phishing::AntiPhishingStatisticsAggregator",
         wz::anti_phishing::AntiPhishingStatisticsAggregatorClassId,
         Offers<wz::anti_phishing::IAntiPhishingDetectionEvents, wz::anti_phishing::IAntiPhishingDetectionEventsControl,
                wz::anti_phishing::IStatisticsProvider>()},
        {"wz::anti_phishing::DetectionEventsSubscriptionDispatcher",
         wz::anti_phishing::DetectionEventsSubscriptionDispatcherClassId,
         Offers<wz::anti_phishing::IAntiPhishingDetectionEventsSubscription,
                wz::anti_phishing::IAntiPhishingDetectionEvents>()},
        {"wz::anti_phishing::Monitor", wz::anti_phishing::MonitorClassId,
         Offers<wz::anti_phishing::IMonitor, wz::anti_phishing::IAntiPhishingMonitorConstruct>()},
        {"wz::anti_phishing::TemporaryWhiteUrls", wz::anti_phishing::TemporaryWhiteUrlsClassId,
         Offers<wz::anti_phishing_facade::IAntiPhishingFacadeManager, wz::anti_phishing::ITemporaryWhiteUrls>()},
        {"wz::anti_phishing::deterministic::AntiPhishing", wz::anti_phishing::deterministic::AntiPhishingClassId,
         Offers<wz::anti_phishing::deterministic::IConstruct, wz::anti_phishing::deterministic::IPlainUrlAnalyzer>()},
        {"wz::anti_phishing::heuristic::AntiPhishing", wz::anti_phishing::heuristic::AntiPhishingClassId,
         Offers<wz::services::anti_phishing::heuristic::IHttpSessionFactory,
                wz::services::anti_phishing::heuristic::IMailSessionFactory, wz::anti_phishing::heuristic::IConstruct2,
                wz::anti_phishing::heuristic::ISettings2>()},
        {"wz::anti_phishing::http::RequestFilterFactory", wz::anti_phishing::http::RequestFilterFactoryClassId,
         Offers<traffic_processing::protocollers::http::pipeline::IRequestFilterFactory,
                wz::anti_phishing::http::IConstruct, wz::anti_phishing::http::ISettings>()},
        {"wz::anti_phishing::http::ResponseFilterFactory", wz::anti_phishing::http::ResponseFilterFactoryClassId,
         Offers<traffic_processing::protocollers::http::pipeline::IResponseFilterFactory,
                wz::anti_phishing::http::IConstruct, wz::anti_phishing::http::ISettings>()},
        {"wz::anti_phishing::stable_facade::PlainUrlAnalyzerFactory",
         wz::anti_phishing::stable_facade::PlainUrlAnalyzerFactoryClassId,
         Offers<wz::anti_phishing::stable_facade::IPlainUrlAnalyzerFactory>()},
        {"wz::anti_phishing::suspicious_domain::SslFilter", wz::anti_phishing::suspicious_domain::SslFilterClassId,
         Offers<traffic_processing::protocollers::ssl::IConnectionFilter>()},
        {"wz::anti_phishing_facade::AntiPhishingFacade", wz::anti_phishing_facade::AntiPhishingFacadeClassId,
         Offers<wz::anti_phishing_facade::IConstruct, wz::anti_phishing_facade::ISettings,
                wz::anti_phishing::IAntiPhishingFacadeSettings>()},
        {"wz::anti_phishing_facade::AntiPhishingPlainFacade", wz::anti_phishing_facade::AntiPhishingPlainFacadeClassId,
         Offers<wz::anti_phishing_facade::IPlainUrlAnalyzerFactory3,
                wz::anti_phishing_facade::IHttpPlainUrlAnalyzerFactory,
                wz::anti_phishing_facade::IMailPlainUrlAnalyzerFactory,
                wz::anti_phishing_facade::IImPlainUrlAnalyzerFactory>()},
        {"wz::anti_phishing_facade::AntiPhishingSessionFacade",
         wz::anti_phishing_facade::AntiPhishingSessionFacadeClassId,
         Offers<wz::anti_phishing_facade::IMailSessionFactory, wz::anti_phishing_facade::IHttpSessionFactory>()},
        {"wz::arenix::Monitor", wz::arenix::MonitorClassId, Offers<wz::arenix::IMonitor>()},
        {"wz::browse_detection::BrowseDetector", wz::browse_detection::BrowseDetectorClassId,
         Offers<wz::browse_detection::IBrowseDetector>()},
        {"wz::categorization::Validators", wz::categorization::ValidatorsClassId,
         Offers<wz::categorization::IUrlValidator>()},
        {"wz::categorization::finance_url_categorizer::FinanceUrlCategorizer",
         wz::categorization::finance_url_categorizer::FinanceUrlCategorizerClassId,
         Offers<wz::services::categorization::finance_url_categorizer::IFinanceUrlCategorizer>()},
        {"wz::categorization::threat_view::ThreatViewFactory",
         wz::categorization::threat_view::ThreatViewFactoryClassId,
         Offers<wz::categorization::threat_view::IThreatViewFactory>()},
        {"wz::categorization::wcc_view::CategoryViewFactory", wz::categorization::wcc_view::CategoryViewFactoryClassId,
         Offers<wz::categorization::wcc_view::ICategoryViewFactory, wz::categorization::wcc_view::IConstruct>()},
        {"wz::categorization::web_content_categorizer::WebContentCategorizer",
         wz::categorization::web_content_categorizer::WebContentCategorizerClassId,
         Offers<wz::categorization::web_content_categorizer::IConstruct,
                wz::categorization::web_content_categorizer::IWebContentCategorizer,
                wz::services::categorization::web::IUrlCategorizerFactory,
                wz::services::categorization::web::ISessionFactory>()},
        {"wz::categorization::web_content_categorizer_facade::WebContentCategorizer",
         wz::categorization::web_content_categorizer_facade::WebContentCategorizerClassId,
         Offers<wz::categorization::web_content_categorizer_facade::IConstruct,
                wz::categorization::web_content_categorizer_facade::IWebContentCategorizer2,
                wz::categorization::web_content_categorizer_facade::ISessionFactory2,
                wz::categorization::web_content_categorizer_facade::IUrlCategorizerFactory2>()},
        {"wz::dnt::DntControl", wz::dnt::DntControlClassId, Offers<plugins::dnt::IDntControl>()},
        {"wz::dnt::DntEventDispatcher", wz::dnt::DntEventDispatcherClassId,
         Offers<wz::dnt::IDntEventDispatcher, wz::dnt::ITrackingBlockEventsSubscription>()},
        {"wz::dnt::DntInformationProvider", wz::dnt::DntInformationProviderClassId, Offers<wz::dnt::IDntInformation>()},
        {"wz::dnt::DntTask", wz::dnt::DntTaskClassId,
         Offers<wz::dnt::ITaskConstruct, wz::dnt::ITaskSettings, app_core::task_manager::task::ITask>()},
        {"wz::dnt::DntTaskDrovanSettingsConverter", wz::dnt::DntTaskDrovanSettingsConverterClassId,
         Offers<wz::dnt::IDntTaskDrovanSettingsConverter>()},
        {"wz::dnt::DntTaskStateChangedEventHandler", wz::dnt::DntTaskStateChangedEventHandlerClassId,
         Offers<wz::dnt::IDntTaskStateChangedEvent>()},
        {"wz::dnt_facade::DntFacade", wz::dnt_facade::DntFacadeClassId,
         Offers<wz::dnt_facade::IFactorySettings, wz::dnt_facade::IDntFacade, plugins::dnt::IDntSiteBlockingStatus>()},
        {"wz::dnt_facade::DntIpResolver", wz::dnt_facade::DntIpResolverClassId, Offers<wz::dnt_engine::IIpResolver>()},
        {"wz::harmful::Monitor", wz::harmful::MonitorClassId, Offers<wz::harmful::IMonitor>()},
        {"wz::http::MissedHttpDetectDispatcherFactory", wz::http::MissedHttpDetectDispatcherFactoryClassId,
         Offers<wz::http::IHttpMissedDetectDispatcherFactory, wz::http::IMissedHttpDetectDispatcherFactoryConstruct>()},
        {"wz::http_transformer::Utf8PersonalInfoTransformerFactory",
         wz::http_transformer::Utf8PersonalInfoTransformerFactoryClassId,
         Offers<traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory,
                traffic_processing::protocollers::http::pipeline::IResponseTransformerFactory,
                wz::http_transformer::IUtf8PersonalInfoTransformerConstruct,
                wz::http_transformer::IUtf8PersonalInfoTransformerSettings>()},
        {"wz::http_transformer::Utf8TransformerFactory", wz::http_transformer::Utf8TransformerFactoryClassId,
         Offers<traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory,
                traffic_processing::protocollers::http::pipeline::IResponseTransformerFactory,
                wz::http_transformer::IUtf8TransformerConstruct, wz::http_transformer::IUtf8TransformerSettings>()},
        {"wz::http_transformer::UrlEncodingTransformerFactory",
         wz::http_transformer::UrlEncodingTransformerFactoryClassId,
         Offers<traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory,
                wz::http_transformer::IUrlEncodingTransformerConstruct,
                wz::http_transformer::IUrlEncodingTransformerSettings>()},
        {"wz::icu::IcuInitializer", wz::icu::IcuInitializerClassId,
         Offers<wz::icu::IIcuInitializer, wz::engines::IIcuInitializer>()},
        {"wz::response_provider::ResponseProvider", wz::response_provider::ResponseProviderClassId,
         Offers<wz::web_site_control::IResponseServiceProvider, wz::anti_phishing::IResponseServiceProvider,
                wz::internet_usage_control::IResponseServiceProvider,
                wz::personal_info_control::IResponseServiceProvider, wz::anti_malware::IResponseServiceProvider,
                wz::file_download_control::IResponseServiceProvider, wz::anti_banner_facade::IResponseServiceProvider,
                wz::harmful::IResponseServiceProvider, wz::arenix::IResponseServiceProvider,
                wz::response_provider::IConstruct>()},
        {"wz::services::HostResolver", wz::services::HostResolverClassId,
         Offers<wz::services::IHostResolver, wz::engines::IHostResolver>()},
        {"wz::services::url_processing::UrlFactory", wz::services::url_processing::UrlFactoryClassId,
         Offers<wz::services::url_processing::IUrlFactory>()},
        {"wz::services::url_processing::UrlMatcherFactory", wz::services::url_processing::UrlMatcherFactoryClassId,
         Offers<wz::services::url_processing::IUrlMatcherFactory>()},
        {"wz::time_control::TimeControl", wz::time_control::TimeControlClassId,
         Offers<wz::time_control::ILocalTimeZone, wz::time_control::IDateTimeProvider,
                wz::time_control::ICurrentTimeProvider, wz::time_control::ICurrentTimeProvider2,
                wz::time_control::ISettings, wz::time_control::IConstruct>()},
        {"wz::url_reputation::aggregated_info::CloudAnalyzerFactory",
         wz::url_reputation::aggregated_info::CloudAnalyzerFactoryClassId,
         Offers<wz::url_reputation::aggregated_info::ICloudAnalyzerFactory>()},
        {"wz::url_reputation::reputation::CloudAnalyzerFactory",
         wz::url_reputation::reputation::CloudAnalyzerFactoryClassId,
         Offers<wz::url_reputation::reputation::ICloudAnalyzerFactory>()},
        {"wz::url_reputation::wcc::CloudAnalyzerFactory", wz::url_reputation::wcc::CloudAnalyzerFactoryClassId,
         Offers<wz::url_reputation::wcc::ICloudAnalyzerFactory>()},
        {"wz::visited_site::VisitedSiteStatisticsSenderFactory",
         wz::visited_site::VisitedSiteStatisticsSenderFactoryClassId,
         Offers<wz::visited_site::IVisitedSiteStatisticsSenderFactory>()},
        {"wz::web_content_categorizer::stable_facade::UrlCategorizerFactory",
         wz::web_content_categorizer::stable_facade::UrlCategorizerFactoryClassId,
         Offers<wz::web_content_categorizer::stable_facade::IUrlCategorizerFactory>()},
        {"wz::web_content_categorizer_engine::WebContentCategorizer",
         wz::web_content_categorizer_engine::WebContentCategorizerClassId,
         Offers<wz::web_content_categorizer_engine::IWebContentCategorizer>()},
        {"wz::web_site_blocker::WebSiteBlockerFacadeProvider",
         wz::web_site_blocker::WebSiteBlockerFacadeProviderClassId,
         Offers<wz::web_site_blocker::IWebSiteBlockerFacadeProvider>()},
        {"wz::web_site_control::FilterFactoryProvider", wz::web_site_control::FilterFactoryProviderClassId,
         Offers<wz::web_site_control::IFilterFactoryProvider>()},
    };
    return Table;
}

// `object` answers each of `interfaces` with a pointer and UnofferedInterface with none.
void ExpectOffers(oxa::IObject& object, const std::vector<oxa::iid_t>& interfaces)
{
    // A successful query adds a reference, which is given back at once. If it were kept, the
    // object would outlive the test, and the counts of live blocks would report it far from the
    // cause. Codes are compared as hex text so that a failure's message can be read against the
    // module's codes.
    for (const oxa::iid_t iid : interfaces) {
        void* found = nullptr;
        EXPECT_EQ(wz::host::Hex(object.QueryInterface(iid, &found)), wz::host::Hex(oxa::result::Ok))
            << "interface " << wz::host::Hex(iid);
        // Ends this helper at the first missing pointer, since the release below would go through
        // null. The caller carries on, with the failure recorded.
        ASSERT_NE(found, nullptr) << wz::host::Hex(iid);
        static_cast<oxa::IObject*>(found)->Release();
    }
    // Starts as a valid pointer and not as null, so the last check shows that a refused query
    // clears its output and does not merely leave it alone.
    void* found = &object;
    EXPECT_EQ(wz::host::Hex(object.QueryInterface(UnofferedInterface, &found)),
              wz::host::Hex(oxa::result::NoInterface));
    EXPECT_EQ(found, nullptr);
}

// These overloads give the three kinds of response one question to answer, so that AnalyzerOfMode
// can be a single template for the three factories.
bool IsValid(const wz::url_reputation::reputation::Response& response)
{
    return response.isValid;
}
bool IsValid(const wz::url_reputation::wcc::Response& response)
{
    return response.isValid;
}
// The aggregated response has two independent parts, and either one with information is enough for
// it to count as known.
bool IsValid(const wz::url_reputation::aggregated_info::Response& response)
{
    return response.reputation.isValid || response.wcc.isValid;
}

// What a typed cloud analyzer factory answers for an analyzer of `mode`: the code, and for an
// analyzer that it made, whether its answer for a URL holds information.
template <class Interfaces, class Response>
std::string AnalyzerOfMode(oxa::IObject& object, wz::url_reputation::AnalyzerMode mode)
{
    // The words "no factory" can never equal an expected answer, all of which begin with a code,
    // so a class that lost its interface shows up plainly in the comparison.
    oxa::objptr_t<typename Interfaces::ICloudAnalyzerFactory> factory;
    if (oxa::Failed(object.QueryInterface(Interfaces::ICloudAnalyzerFactory::Iid, factory.ReceiveObject()))) {
        return "no factory";
    }
    oxa::objptr_t<typename Interfaces::ICloudAnalyzer> analyzer;
    // This is where a missing service comes to light: the factory was made without it, and the
    // lookup waits until an analyzer of a certain mode is asked for.
    const oxa::result_t created = factory->CreateAnalyzer(mode, analyzer.Receive());
    // A success code without an analyzer is returned as the bare code, with no words after it. It
    // then matches none of the expected texts, and the null pointer is not used.
    if (oxa::Failed(created) || !analyzer) {
        return wz::host::Hex(created);
    }
    Response response;
    const oxa::result_t analyzed = analyzer->Analyze(u"http://www.example.org/", response);
    if (oxa::Failed(analyzed)) {
        return wz::host::Hex(analyzed);
    }
    // The code and the finding together, for example "0x00000000, no information". A call that
    // succeeds but knows nothing about the URL is thus told apart from one that fails.
    return wz::host::Hex(analyzed) + (IsValid(response) ? ", known" : ", no information");
}

// A class made without one service of the host, a call that shows what it made of that, and its
// answer.
struct ServiceLessForm
{
    // Owned text, because the forms are copied from temporary lists into the table that lasts.
    std::string name;
    oxa::clsid_t classId;
    oxa::iid_t withheld;
    // Words for a failure's trace only; what is really called is decided by the function below.
    const char* call;
    // A plain function pointer, so a lambda fits here only if it captures nothing. What varies
    // between the rows, such as the mode or the choice of blocker, is therefore written into each
    // lambda.
    std::string (*answer)(oxa::IObject&);
    // Compared as a whole with the text that the function returns, both the codes and the words
    // after them.
    std::string expected;
};

// An analyzer mode that uses neither the cache nor the cloud: its null strategies answer at once.
constexpr auto NeitherSide = static_cast<wz::url_reputation::AnalyzerMode>(3);
// The answer of an analyzer that works but has nothing on the sample URL: the success code as Hex
// prints it, and the ending that AnalyzerOfMode adds. A change to either format has to be made
// here as well.
constexpr const char* NoInformation = "0x00000000, no information";

// A typed cloud analyzer looks up only the services that its mode needs, and answers a missing one
// with the locator's code.
template <class Interfaces, class Response>
std::vector<ServiceLessForm> CloudAnalyzerForms(const std::string& name, oxa::clsid_t classId)
{
    using wz::url_reputation::AnalyzerMode;
    // The five rows below tell which side needs which service. Without IWebNetStat2 the cache-only
    // analyzer still works and the cloud-only one is refused, so that service belongs to the cloud
    // side. Without IUrlReputation both modes that use the cache are refused and the mode that
    // uses neither still works, so that one belongs to the cache side.
    const std::string missing = wz::host::Hex(MissingService);
    return {
        {name, classId, webnetstat::IWebNetStat2::Iid, "a cache-only analyzer",
         [](oxa::IObject& object) { return AnalyzerOfMode<Interfaces, Response>(object, AnalyzerMode::CacheOnly); },
         NoInformation},
        {name, classId, webnetstat::IWebNetStat2::Iid, "a cloud-only analyzer",
         [](oxa::IObject& object) { return AnalyzerOfMode<Interfaces, Response>(object, AnalyzerMode::CloudOnly); },
         missing},
        {name, classId, webnetstat::IUrlReputation::Iid, "a cache-only analyzer",
         [](oxa::IObject& object) { return AnalyzerOfMode<Interfaces, Response>(object, AnalyzerMode::CacheOnly); },
         missing},
        {name, classId, webnetstat::IUrlReputation::Iid, "an analyzer of cache and cloud",
         [](oxa::IObject& object) { return AnalyzerOfMode<Interfaces, Response>(object, AnalyzerMode::CacheAndCloud); },
         missing},
        {name, classId, webnetstat::IUrlReputation::Iid, "an analyzer of neither",
         [](oxa::IObject& object) { return AnalyzerOfMode<Interfaces, Response>(object, NeitherSide); }, NoInformation},
    };
}

// The Do Not Track task started and stopped again: the start looks up the sinks of its verdicts,
// and the dispatcher that hands them on.
std::string StartedAndStopped(oxa::IObject& object)
{
    // The holder gives its reference back on each way out, so the caller can count blocks as soon
    // as the object itself is gone.
    oxa::objptr_t<app_core::task_manager::task::ITask> task;
    if (oxa::Failed(object.QueryInterface(app_core::task_manager::task::ITask::Iid, task.ReceiveObject()))) {
        return "no task";
    }
    const oxa::result_t started = task->Start();
    // A start that was refused is not followed by a stop. Its code alone is the answer, which is
    // what the row without the event dispatcher expects.
    if (oxa::Failed(started)) {
        return wz::host::Hex(started);
    }
    // The stop takes back what the start set up, so that nothing of the task remains when the
    // blocks are counted. With both steps done well the text is "0x00000000, 0x00000000".
    return wz::host::Hex(started) + ", " + wz::host::Hex(task->Stop());
}

// A listener of anti-phishing detections that counts the plain URL verdicts it hears.
class PlainVerdictCounter final : public wz::host::HostObject<wz::anti_phishing::IAntiPhishingDetectionEvents>
{
public:
    // The one call that counts. The other two accept their verdicts silently, so a dispatcher that
    // passed a plain URL verdict to the wrong method would leave the count at 0.
    oxa::result_t OnPlainUrlVerdictProvided(const oxa::string8_t& /*url*/,
                                            const wz::anti_phishing_facade::Verdict* /*verdict*/) noexcept override
    {
        ++m_heard;
        return oxa::result::Ok;
    }
    oxa::result_t
    OnHttpSessionVerdictProvided(const oxa::string8_t& /*url*/,
                                 const wz::anti_phishing::HttpSessionFinalVerdict* /*verdict*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t OnMailSessionVerdictProvided(const wz::anti_phishing_facade::Verdict* /*verdict*/,
                                               const wz::anti_phishing::Statistics* /*statistics*/) noexcept override
    {
        return oxa::result::Ok;
    }

    int Heard() const noexcept
    {
        return m_heard;
    }

private:
    // Atomic so that the count holds up even if a verdict is delivered on a thread other than the
    // one that reads it.
    std::atomic<int> m_heard{0};
};

// One plain URL verdict through the anti-phishing detection dispatcher, to a listener that
// subscribed: the code, and how many verdicts the listener heard.
std::string VerdictHeardBySubscriber(oxa::IObject& object)
{
    namespace anti_phishing = wz::anti_phishing;
    oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEventsSubscription> subscription;
    oxa::objptr_t<anti_phishing::IAntiPhishingDetectionEvents> events;
    // Both interfaces are asked of the same object: verdicts go in through one and come out to the
    // listeners that subscribed through the other. This needs no statistics counters, which is the
    // point of the row that uses it.
    if (oxa::Failed(object.QueryInterface(anti_phishing::IAntiPhishingDetectionEventsSubscription::Iid,
                                          subscription.ReceiveObject())) ||
        oxa::Failed(object.QueryInterface(anti_phishing::IAntiPhishingDetectionEvents::Iid, events.ReceiveObject()))) {
        return "no dispatcher";
    }
    // A local object whose address goes to the dispatcher. It is unsubscribed below before the
    // function returns, so that the dispatcher is not left with a listener that no longer exists.
    PlainVerdictCounter listener;
    if (const oxa::result_t subscribed = subscription->Subscribe(&listener); oxa::Failed(subscribed)) {
        return wz::host::Hex(subscribed);
    }
    // Empty braces give every field a defined value; the content does not matter, as the listener
    // counts calls and looks at nothing.
    const wz::anti_phishing_facade::Verdict verdict{};
    const oxa::result_t sent = events->OnPlainUrlVerdictProvided(oxa::string8_t("http://www.example.org/"), &verdict);
    static_cast<void>(subscription->Unsubscribe(&listener));
    // "heard 1" shows that the verdict was delivered once: 0 would mean a lost subscription, 2 a
    // listener entered twice.
    return wz::host::Hex(sent) + ", heard " + std::to_string(listener.Heard());
}

// The feature's sink of a late detection that the browser did not block.
class NotBlockedCounter final : public wz::host::HostObject<wz::http::IHttpNotBlockedDetect>
{
public:
    // Neither the URL nor the process is checked here; only the number of reports goes into the
    // answer.
    oxa::result_t OnNotBlockedDetect(const oxa::string16_t& /*url*/, std::uint32_t /*processId*/) noexcept override
    {
        ++m_reported;
        return oxa::result::Ok;
    }

    int Reported() const noexcept
    {
        return m_reported;
    }

private:
    // Atomic for the same reason as in PlainVerdictCounter: the report need not come on the
    // calling thread.
    std::atomic<int> m_reported{0};
};

constexpr std::uint32_t BrowserProcessId = 4242;

// The missed-detect dispatcher factory constructed for the host's content blocker or for the one
// that never blocks, and one late detection through a dispatcher that it makes: the codes, and how
// often the feature heard that the page stays shown.
std::string LateDetectionWithBlocker(oxa::IObject& object, bool useRealBlocker)
{
    namespace http = wz::http;
    // The factory has two faces on one object. The first is told which blocker to use, the second
    // makes dispatchers, and the construction has to come before the first dispatcher is made.
    oxa::objptr_t<http::IMissedHttpDetectDispatcherFactoryConstruct> construct;
    oxa::objptr_t<http::IHttpMissedDetectDispatcherFactory> factory;
    if (oxa::Failed(
            object.QueryInterface(http::IMissedHttpDetectDispatcherFactoryConstruct::Iid, construct.ReceiveObject())) ||
        oxa::Failed(object.QueryInterface(http::IHttpMissedDetectDispatcherFactory::Iid, factory.ReceiveObject()))) {
        return "no factory";
    }
    // The choice is passed as a pointer to the parameter, which lives until this function returns.
    // If this step or one of the next two is refused, its code is returned alone; the row for the
    // host's blocker expects the locator's code there, while the choice of the blocker that never
    // blocks needs no such service.
    if (const oxa::result_t constructed = construct->Construct(&useRealBlocker); oxa::Failed(constructed)) {
        return wz::host::Hex(constructed);
    }
    // Declared outside the scope of the dispatcher, so that it outlives the object that was given
    // its address.
    NotBlockedCounter sink;
    {
        // The scope releases the dispatcher before the count is read, so a report made as late as
        // its destruction would be counted too.
        oxa::objptr_t<http::IHttpMissedDetect> dispatcher;
        const oxa::result_t created = factory->CreateDispatcher(oxa::string16_t(u"http://www.example.org/"),
                                                                BrowserProcessId, &sink, dispatcher.Receive());
        if (oxa::Failed(created) || !dispatcher) {
            return wz::host::Hex(created);
        }
        if (const oxa::result_t sent = dispatcher->SendBlockEvent(); oxa::Failed(sent)) {
            return wz::host::Hex(sent);
        }
    }
    // Reached only when each step succeeded, hence the fixed success code. "reported 1" means that
    // the feature was told that the page is still shown, as it must be when the blocker does not
    // block.
    return "0x00000000, reported " + std::to_string(sink.Reported());
}

// Forms of their own that classes take where the host lacks a service: the Do Not Track task's
// null sink of verdicts without a tracker, the anti-phishing detection dispatcher without the
// statistics counters that it would subscribe, and the missed-detect dispatcher factory without
// the browser's content blocker, which can still take the one that never blocks.
std::vector<ServiceLessForm> OwnForms()
{
    // In each row the class itself can be made without the service; the difference shows in the
    // call. The Do Not Track task takes up its work without the sink for verdicts that found no
    // tracker, but its start is refused without the event dispatcher. The two rows of the
    // missed-detect factory withhold the same blocker and differ only in whether it is asked for.
    const std::string missing = wz::host::Hex(MissingService);
    return {
        {"wz::dnt::DntTask", wz::dnt::DntTaskClassId, wz::dnt::INotTrackingEventSink::Iid, "a start and a stop",
         StartedAndStopped, "0x00000000, 0x00000000"},
        {"wz::dnt::DntTask", wz::dnt::DntTaskClassId, wz::dnt::IDntEventDispatcher::Iid, "a start and a stop",
         StartedAndStopped, missing},
        {"wz::anti_phishing::DetectionEventsSubscriptionDispatcher",
         wz::anti_phishing::DetectionEventsSubscriptionDispatcherClassId, wz::anti_phishing::IStatisticsProvider::Iid,
         "a verdict to a subscriber", VerdictHeardBySubscriber, "0x00000000, heard 1"},
        {"wz::http::MissedHttpDetectDispatcherFactory", wz::http::MissedHttpDetectDispatcherFactoryClassId,
         plugins::content_blocker::IConsumedContentBlocker::Iid, "the host's content blocker",
         [](oxa::IObject& object) { return LateDetectionWithBlocker(object, true); }, missing},
        {"wz::http::MissedHttpDetectDispatcherFactory", wz::http::MissedHttpDetectDispatcherFactoryClassId,
         plugins::content_blocker::IConsumedContentBlocker::Iid, "the content blocker that never blocks",
         [](oxa::IObject& object) { return LateDetectionWithBlocker(object, false); }, "0x00000000, reported 1"},
    };
}

const std::vector<ServiceLessForm>& ServiceLessForms()
{
    namespace reputation = wz::url_reputation::reputation;
    namespace wcc = wz::url_reputation::wcc;
    namespace aggregated = wz::url_reputation::aggregated_info;
    // Put together once, by a lambda that runs on the first call: three groups of five cloud
    // analyzer forms and the five own forms, 20 in all. Later calls return the same table.
    static const std::vector<ServiceLessForm> Table = [] {
        std::vector<ServiceLessForm> forms;
        // The groups are temporaries held by the initializer list, which the loop keeps alive
        // until it ends.
        for (auto&& group :
             {CloudAnalyzerForms<reputation::Interfaces, reputation::Response>(
                  "wz::url_reputation::reputation::CloudAnalyzerFactory", reputation::CloudAnalyzerFactoryClassId),
              CloudAnalyzerForms<wcc::Interfaces, wcc::Response>("wz::url_reputation::wcc::CloudAnalyzerFactory",
                                                                 wcc::CloudAnalyzerFactoryClassId),
              CloudAnalyzerForms<aggregated::Interfaces, aggregated::Response>(
                  "wz::url_reputation::aggregated_info::CloudAnalyzerFactory", aggregated::CloudAnalyzerFactoryClassId),
              OwnForms()}) {
            // Copies and does not move, because the elements of an initializer list are const. The
            // table owns its names from here on.
            forms.insert(forms.end(), group.begin(), group.end());
        }
        return forms;
    }();
    return Table;
}

// The stand-in host with all its features, and a locator over the module's that also serves what a
// host offers only where browsers are watched: the browser's session monitor and a timer, which the
// browse detector takes. At the end the host lets everything go, and nothing of the module is left.
class ModuleClasses : public ::testing::Test
{
protected:
    // The module comes first, then the host on it, then the locator on top of the host's. A failed
    // assertion leaves the later members null, which TearDown takes into account, and the test's
    // body is skipped.
    void SetUp() override
    {
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
        wz::host::StandInHostOptions options;
        options.dataFolder = WZ_HOST_DATA_PATH;
        ASSERT_EQ(wz::host::StandInHost::Start(m_module, options, m_host, reason), oxa::result::Ok) << reason;
        // A layer of its own: a service that is not published here is looked up in the host's
        // locator below. The monitor and the timer are thus offered to the classes under test
        // without any change to what the running host offers its features.
        m_locator = std::make_unique<wz::host::ServiceLocator>(&m_host->Locator());
        m_monitor.PublishIn(*m_locator);
        m_locator->Publish<app_core::ITimerService>(m_timer.Get());
    }

    void TearDown() override
    {
        // The layer points to the host's locator, so it goes before the host does.
        m_locator.reset();
        if (m_host) {
            // First the host drops its objects, then its allocator is asked, which is possible
            // only while the host exists. Then the host goes, and after that the module is told
            // that the last reference is released and is unloaded. Reading the counts before the
            // release would find the blocks of the features that still run.
            m_host->Release();
            EXPECT_EQ(m_host->Core().allocator.LiveBlocks(), 0U) << "blocks of the host's allocator are left";
            EXPECT_EQ(m_host->Core().allocator.ForeignFrees(), 0U);
            EXPECT_TRUE(m_module.CanUnload()) << "no object of the module is left";
            m_host.reset();
            m_module.LastReferenceReleased();
            EXPECT_TRUE(m_module.Unload());
            // A successful unload is not enough: another reference to the library could still hold
            // it in the process, so the platform is asked by its path.
            EXPECT_FALSE(oxa::platform::Library::IsLoaded(WZ_MODULE_PATH));
        }
    }

    // A new factory of `moduleClass`, made with the full locator.
    oxa::objptr_t<oxa::IObjectFactory> FactoryOf(const ModuleClass& moduleClass)
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        // After a failure the output is not treated as a reference to give back: it is detached
        // and not released, and the caller gets an empty pointer. The tests assert on that pointer
        // before they use it.
        if (oxa::Failed(m_module.GetObjectFactory(m_locator.get(), moduleClass.classId, factory.Receive()))) {
            factory.Detach();
        }
        return factory;
    }

    // Every service that the host and the module's own services publish, each once.
    std::vector<oxa::iid_t> HostServices() const
    {
        std::vector<oxa::iid_t> services;
        // The upper layer, the locator for the module's services and the host's core are asked in
        // turn, because each lists what was published in it. An ID found in more than one layer is
        // taken once, so that no class is made twice without the same service.
        for (const wz::host::ServiceLocator* locator : {m_locator.get(), &m_host->Locator(), &m_host->Core().locator}) {
            for (const oxa::iid_t iid : locator->PublishedInterfaces()) {
                if (std::find(services.begin(), services.end(), iid) == services.end()) {
                    services.push_back(iid);
                }
            }
        }
        return services;
    }

    // The order of these members is also the order of their safety at the end: the monitor and the
    // timer are declared before the host and the locator and so are destroyed after both, and the
    // module's code goes last.
    wz::host::Module m_module;
    wz::host::WebSessionMonitor m_monitor;
    const oxa::objptr_t<wz::host::ManualTimerService> m_timer = wz::host::CreateManualTimerService();
    std::unique_ptr<wz::host::StandInHost> m_host;
    std::unique_ptr<wz::host::ServiceLocator> m_locator;
};

TEST_F(ModuleClasses, EachIsMadeByItsFactoryAndOffersItsInterfacesAndNoOther)
{
    for (const ModuleClass& moduleClass : Classes()) {
        // Without the name a failure would only show interface IDs, and the loop covers all
        // classes in a single test.
        SCOPED_TRACE(moduleClass.name);
        const auto factory = FactoryOf(moduleClass);
        ASSERT_TRUE(factory);
        // The factory is held to the same rule as the objects it makes: it answers as a factory
        // and refuses the interface that nothing offers.
        ExpectOffers(*factory, {oxa::IObjectFactory::Iid});
        oxa::objptr_t<oxa::IObject> object;
        // Made with the full locator, so a refusal here is a fault of the class or its factory and
        // not of a missing service. Both holders are released at the end of each round, before the
        // next class is made.
        ASSERT_EQ(factory->CreateInstance(m_locator.get(), 0, object.ReceiveObject()), oxa::result::Ok);
        ASSERT_TRUE(object);
        ExpectOffers(*object, moduleClass.interfaces);
    }
}

TEST_F(ModuleClasses, EachMadeWithAHostServiceMissingRefusesWithItsCodeOrStandsWithoutIt)
{
    const std::vector<oxa::iid_t> services = HostServices();
    // Guards against a test that passes because it did nothing: with an empty list the inner loop
    // would never run. More than two are asked for because the allocator and the tracer alone
    // would leave no service that a class could do without.
    ASSERT_GT(services.size(), 2U);
    const wz::host::CountingAllocator& allocator = m_host->Core().allocator;
    for (const ModuleClass& moduleClass : Classes()) {
        // The factory itself is made with everything in place and kept for all rounds of its
        // class, so that what is withheld below affects only the making of the object.
        const auto factory = FactoryOf(moduleClass);
        ASSERT_TRUE(factory) << moduleClass.name;
        // Made once with everything, so that what a class sets up once for the process is there.
        oxa::objptr_t<oxa::IObject> first;
        ASSERT_EQ(factory->CreateInstance(m_locator.get(), 0, first.ReceiveObject()), oxa::result::Ok)
            << moduleClass.name;
        // Released before the first count is taken. What remains allocated after this belongs to
        // the process and not to the object, and so is part of each later baseline.
        first.Reset();
        for (const oxa::iid_t service : services) {
            SCOPED_TRACE(std::string(moduleClass.name) + " without " + wz::host::Hex(service));
            // Taken anew in each round, so that a block left behind is reported with the class and
            // the service that caused it and not again in the rounds that follow.
            const std::size_t liveBefore = allocator.LiveBlocks();
            {
                // One more layer, over the full locator, that answers for this one service with
                // the missing code and leaves the others as they are. The object made with it is
                // declared later in the same scope and is therefore destroyed before it.
                wz::host::ServiceLocator withholding(m_locator.get());
                withholding.Fail(service, MissingService);
                // The address of this local serves as a mark. It is neither null nor the address
                // of an object that the factory could return, so the check after a failure can
                // tell an output that was left alone from one that was cleared or filled.
                int untouched = 0;
                void* out = &untouched;
                const oxa::result_t created = factory->CreateInstance(&withholding, 0, &out);
                if (oxa::Failed(created)) {
                    // The class has to pass on the code that the locator gave it. A general
                    // failure code would hide from the host which kind of trouble it was.
                    EXPECT_EQ(wz::host::Hex(created), wz::host::Hex(MissingService));
                    EXPECT_EQ(out, &untouched) << "a failed creation leaves the output as it was";
                } else {
                    // A success has to come with an object. From here on the class stands without
                    // the service, and it must not have dropped an interface for that: it is held
                    // to the same full list as with all services.
                    ASSERT_NE(out, nullptr);
                    // Without its memory or its tracer no component can be made.
                    EXPECT_NE(service, oxa::IAllocator::Iid);
                    EXPECT_NE(service, oxa::ITracer::Iid);
                    // Adopt takes over the reference that CreateInstance handed out and adds none,
                    // so the object goes at the end of this scope and the count below sees it
                    // gone.
                    const auto object = oxa::objptr_t<oxa::IObject>::Adopt(static_cast<oxa::IObject*>(out));
                    ExpectOffers(*object, moduleClass.interfaces);
                }
            }
            // Checked for both outcomes. For a refusal it shows that the parts already built when
            // the lookup failed were freed again.
            EXPECT_EQ(allocator.LiveBlocks(), liveBefore);
        }
    }
}

TEST_F(ModuleClasses, MadeWithoutAServiceTheyAnswerAsTheirServiceLessFormDoes)
{
    const wz::host::CountingAllocator& allocator = m_host->Core().allocator;
    // The forms of their own made and asked once with everything, so that what a call sets up
    // once for the process (a task's first start) is there. The cloud analyzers are not: an
    // answer that they cached would change what the cache-only ones find.
    for (const ServiceLessForm& form : OwnForms()) {
        // A row made up on the spot with no interfaces, since FactoryOf uses only the class ID.
        // The name's text belongs to the form, which lives through the round.
        const auto factory = FactoryOf({form.name.c_str(), form.classId, {}});
        ASSERT_TRUE(factory) << form.name;
        oxa::objptr_t<oxa::IObject> object;
        ASSERT_EQ(factory->CreateInstance(m_locator.get(), 0, object.ReceiveObject()), oxa::result::Ok) << form.name;
        // The answer is dropped, because the expected texts hold only with the service withheld;
        // here the call matters for what it sets up.
        static_cast<void>(form.answer(*object));
    }
    for (const ServiceLessForm& form : ServiceLessForms()) {
        // Several rows share a class and a withheld service, so the call is part of the trace:
        // without it the rows for a cache-only and a cloud-only analyzer would look the same.
        SCOPED_TRACE(form.name + " without " + wz::host::Hex(form.withheld) + ", asked for " + form.call);
        const std::size_t liveBefore = allocator.LiveBlocks();
        {
            // Inside the counted scope, unlike in the test before, so the factory's own block has
            // to be gone as well when the count is compared.
            const auto factory = FactoryOf({form.name.c_str(), form.classId, {}});
            ASSERT_TRUE(factory);
            wz::host::ServiceLocator withholding(m_locator.get());
            withholding.Fail(form.withheld, MissingService);
            oxa::objptr_t<oxa::IObject> object;
            // Here a refusal is a failure: these classes are the ones that must stand without the
            // service and show its absence only when they are called.
            ASSERT_EQ(wz::host::Hex(factory->CreateInstance(&withholding, 0, object.ReceiveObject())),
                      wz::host::Hex(oxa::result::Ok));
            ASSERT_TRUE(object);
            // The service is still withheld during the call, since the locator's layer lives until
            // the end of this scope. That matters for lookups that the object makes late, such as
            // those in the start of a task or in the making of an analyzer.
            EXPECT_EQ(form.answer(*object), form.expected);
        }
        // Counted after the object, the layer and the factory are gone, in that order. This also
        // covers what the call itself allocated, for example the analyzers and dispatchers that it
        // made and released.
        EXPECT_EQ(allocator.LiveBlocks(), liveBefore);
    }
}

// Every feature started with one host service missing at a time, and the sample traffic through
// it: the start refuses with a code and says why, or the host runs without the service; either way
// the host lets everything go, no block of its allocator and no object of the module is left.
TEST(ModuleFeatures, StartedWithAHostServiceMissingRefuseOrRunAndLeaveNothing)
{
    // One module serves all the hosts of this test, started one after the other, so what one start
    // leaves in the module would be met by the next. This is why the test does without the
    // fixture, which starts a single host.
    wz::host::Module module;
    std::string reason;
    ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, module, reason), oxa::result::Ok) << reason;
    wz::host::StandInHostOptions options;
    options.dataFolder = WZ_HOST_DATA_PATH;
    options.keepRecords = false;
    std::vector<oxa::iid_t> services;
    {
        // A complete host, started only to learn which services there are to withhold; the scope
        // ends it before the rounds begin. The list is a copy and stays valid after that.
        std::unique_ptr<wz::host::StandInHost> host;
        ASSERT_EQ(wz::host::StandInHost::Start(module, options, host, reason), oxa::result::Ok) << reason;
        services = host->Core().locator.PublishedInterfaces();
        // The module's own services are added to those of the core, skipping the IDs that are
        // already there, so each service gets one round.
        for (const oxa::iid_t iid : host->Locator().PublishedInterfaces()) {
            if (std::find(services.begin(), services.end(), iid) == services.end()) {
                services.push_back(iid);
            }
        }
    }
    // Makes sure that the first host has left nothing, for otherwise each round below would report
    // an object that it did not cause.
    ASSERT_TRUE(module.CanUnload());
    for (const oxa::iid_t service : services) {
        SCOPED_TRACE("without " + wz::host::Hex(service));
        // Assigned and not added to, so one service is missing at a time while the other options
        // stay the same in each round.
        options.withheldServices = {service};
        std::unique_ptr<wz::host::StandInHost> host;
        // The text is shared by all rounds. Without clearing it, an explanation from an earlier
        // refusal would satisfy the check for a reason below.
        reason.clear();
        const oxa::result_t started = wz::host::StandInHost::Start(module, options, host, reason);
        if (oxa::Failed(started)) {
            // A refused start hands out no host, so there is nothing to release on this branch;
            // whatever the start had already built must have been taken down by the start itself.
            EXPECT_FALSE(host);
            EXPECT_FALSE(reason.empty());
        } else {
            for (const char* url : SampleUrls) {
                // The reports are ignored on purpose. Which verdict a feature reaches depends on
                // the service that is missing; the test asks only that the traffic gets through
                // the host and that nothing stays behind afterwards.
                static_cast<void>(host->Check(host->RequestFor(url)));
            }
            // The same order as at the end of the fixtures: release, then the count while the
            // allocator exists, then the host itself.
            host->Release();
            EXPECT_EQ(host->Core().allocator.LiveBlocks(), 0U);
            host.reset();
        }
        // Asked after a refusal and after a run alike, and with the round's service in the trace,
        // so a leftover object is tied to the service whose absence caused it.
        EXPECT_TRUE(module.CanUnload()) << "no object of the module is left";
    }
    // The module stays loaded through all rounds, so this is said once, after the last host has
    // gone and before the unload.
    module.LastReferenceReleased();
    EXPECT_TRUE(module.Unload());
}

} // namespace
