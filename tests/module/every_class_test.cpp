// Every class that the module serves, created as a host creates it, through the whole stand-in
// host: each has a factory, each factory builds an object, and once the host has let go of
// everything the module lets itself be unloaded and leaves the process.
#include "host/module.h"
#include "host/service_locator.h"
#include "host/stand_in_host.h"
#include "host/timer_service.h"
#include "host/web_session_monitor.h"
#include "internal/platform/library.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "webnetstat/web_net_stat.h"
#include "wz/adware/http_blocker.h"
#include "wz/anti_banner/control.h"
#include "wz/anti_banner/partner_information.h"
#include "wz/anti_banner/rules_provider_factory.h"
#include "wz/anti_banner/task.h"
#include "wz/anti_banner/task_drovan_settings_converter.h"
#include "wz/anti_banner_facade/filter_factory_provider.h"
#include "wz/anti_malware/detection_events.h"
#include "wz/anti_malware/deterministic.h"
#include "wz/anti_malware/filter_factory_provider.h"
#include "wz/anti_malware/http_filter_events.h"
#include "wz/anti_malware/monitor.h"
#include "wz/anti_malware/stable_facade.h"
#include "wz/anti_malware/temporary_white_urls.h"
#include "wz/anti_malware/url_analyzer.h"
#include "wz/anti_phishing/detection_events.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing/heuristic.h"
#include "wz/anti_phishing/http_filters.h"
#include "wz/anti_phishing/monitor.h"
#include "wz/anti_phishing/stable_facade.h"
#include "wz/anti_phishing/suspicious_domain.h"
#include "wz/anti_phishing/temporary_white_urls.h"
#include "wz/anti_phishing_facade/facade_settings.h"
#include "wz/anti_phishing_facade/plain_url_analyzer.h"
#include "wz/anti_phishing_facade/sessions.h"
#include "wz/arenix/monitor.h"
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
#include "wz/dnt_facade/dnt_facade.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"
#include "wz/drovan_adapter/drovan_adapter.h"
#include "wz/harmful/monitor.h"
#include "wz/host_resolver/host_resolver.h"
#include "wz/http/missed_http_detect.h"
#include "wz/http_transformer/transformer_factories.h"
#include "wz/icu/icu_initializer.h"
#include "wz/response_provider/response_provider.h"
#include "wz/time_control/time_control.h"
#include "wz/url_processing/url.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/visited_site/visited_site_statistics_sender.h"
#include "wz/web_site_blocker/web_site_blocker.h"
#include "wz/web_site_control/filter_factory_provider.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

struct ModuleClass
{
    const char* name;
    oxa::clsid_t classId;
};

constexpr std::array ModuleClasses{
    ModuleClass{"webnetstat::WebNetStat", webnetstat::WebNetStatClassId},
    ModuleClass{"wz::DomainPublicSuffix", wz::DomainPublicSuffixClassId},
    ModuleClass{"wz::DrovanAdapter", wz::DrovanAdapterClassId},
    ModuleClass{"wz::adware::HttpBlocker", wz::adware::HttpBlockerClassId},
    ModuleClass{"wz::anti_banner::AntiBannerControl", wz::anti_banner::AntiBannerControlClassId},
    ModuleClass{"wz::anti_banner::AntiBannerEventsSubscription", wz::anti_banner::AntiBannerEventsSubscriptionClassId},
    ModuleClass{"wz::anti_banner::AntiBannerInformation", wz::anti_banner::AntiBannerInformationClassId},
    ModuleClass{"wz::anti_banner::AntiBannerSiteBlockingStatus", wz::anti_banner::AntiBannerSiteBlockingStatusClassId},
    ModuleClass{"wz::anti_banner::AntiBannerTask", wz::anti_banner::AntiBannerTaskClassId},
    ModuleClass{"wz::anti_banner::PartnerInformation", wz::anti_banner::PartnerInformationClassId},
    ModuleClass{"wz::anti_banner::RulesProviderFactory", wz::anti_banner::RulesProviderFactoryClassId},
    ModuleClass{"wz::anti_banner::SettingsUpgrader", wz::anti_banner::SettingsUpgraderClassId},
    ModuleClass{"wz::anti_banner::TaskDrovanSettingsConverter", wz::anti_banner::TaskDrovanSettingsConverterClassId},
    ModuleClass{"wz::anti_banner_facade::FilterFactoryProvider", wz::anti_banner_facade::FilterFactoryProviderClassId},
    ModuleClass{"wz::anti_malware::AntiMalware", wz::anti_malware::AntiMalwareClassId},
    ModuleClass{"wz::anti_malware::AntiMalwareStatisticsAggregator",
                wz::anti_malware::AntiMalwareStatisticsAggregatorClassId},
    ModuleClass{"wz::anti_malware::FilterFactoryProvider", wz::anti_malware::FilterFactoryProviderClassId},
    ModuleClass{"wz::anti_malware::HttpEventsDispatcher", wz::anti_malware::HttpEventsDispatcherClassId},
    ModuleClass{"wz::anti_malware::Monitor", wz::anti_malware::MonitorClassId},
    ModuleClass{"wz::anti_malware::TemporaryWhiteUrls", wz::anti_malware::TemporaryWhiteUrlsClassId},
    ModuleClass{"wz::anti_malware::deterministic::AntiMalware", wz::anti_malware::deterministic::AntiMalwareClassId},
    ModuleClass{"wz::anti_malware::stable_facade::PlainUrlAnalyzerFactory",
                wz::anti_malware::stable_facade::PlainUrlAnalyzerFactoryClassId},
    ModuleClass{"wz::anti_phishing::AntiPhishingStatisticsAggregator",
                wz::anti_phishing::AntiPhishingStatisticsAggregatorClassId},
    ModuleClass{"wz::anti_phishing::DetectionEventsSubscriptionDispatcher",
                wz::anti_phishing::DetectionEventsSubscriptionDispatcherClassId},
    ModuleClass{"wz::anti_phishing::Monitor", wz::anti_phishing::MonitorClassId},
    ModuleClass{"wz::anti_phishing::TemporaryWhiteUrls", wz::anti_phishing::TemporaryWhiteUrlsClassId},
    ModuleClass{"wz::anti_phishing::deterministic::AntiPhishing",
                wz::anti_phishing::deterministic::AntiPhishingClassId},
    ModuleClass{"wz::anti_phishing::heuristic::AntiPhishing", wz::anti_phishing::heuristic::AntiPhishingClassId},
    ModuleClass{"wz::anti_phishing::http::RequestFilterFactory", wz::anti_phishing::http::RequestFilterFactoryClassId},
    ModuleClass{"wz::anti_phishing::http::ResponseFilterFactory",
                wz::anti_phishing::http::ResponseFilterFactoryClassId},
    ModuleClass{"wz::anti_phishing::stable_facade::PlainUrlAnalyzerFactory",
                wz::anti_phishing::stable_facade::PlainUrlAnalyzerFactoryClassId},
    ModuleClass{"wz::anti_phishing::suspicious_domain::SslFilter",
                wz::anti_phishing::suspicious_domain::SslFilterClassId},
    ModuleClass{"wz::anti_phishing_facade::AntiPhishingFacade", wz::anti_phishing_facade::AntiPhishingFacadeClassId},
    ModuleClass{"wz::anti_phishing_facade::AntiPhishingPlainFacade",
                wz::anti_phishing_facade::AntiPhishingPlainFacadeClassId},
    ModuleClass{"wz::anti_phishing_facade::AntiPhishingSessionFacade",
                wz::anti_phishing_facade::AntiPhishingSessionFacadeClassId},
    ModuleClass{"wz::arenix::Monitor", wz::arenix::MonitorClassId},
    ModuleClass{"wz::browse_detection::BrowseDetector", wz::browse_detection::BrowseDetectorClassId},
    ModuleClass{"wz::categorization::Validators", wz::categorization::ValidatorsClassId},
    ModuleClass{"wz::categorization::finance_url_categorizer::FinanceUrlCategorizer",
                wz::categorization::finance_url_categorizer::FinanceUrlCategorizerClassId},
    ModuleClass{"wz::categorization::threat_view::ThreatViewFactory",
                wz::categorization::threat_view::ThreatViewFactoryClassId},
    ModuleClass{"wz::categorization::wcc_view::CategoryViewFactory",
                wz::categorization::wcc_view::CategoryViewFactoryClassId},
    ModuleClass{"wz::categorization::web_content_categorizer::WebContentCategorizer",
                wz::categorization::web_content_categorizer::WebContentCategorizerClassId},
    ModuleClass{"wz::categorization::web_content_categorizer_facade::WebContentCategorizer",
                wz::categorization::web_content_categorizer_facade::WebContentCategorizerClassId},
    ModuleClass{"wz::dnt::DntControl", wz::dnt::DntControlClassId},
    ModuleClass{"wz::dnt::DntEventDispatcher", wz::dnt::DntEventDispatcherClassId},
    ModuleClass{"wz::dnt::DntInformationProvider", wz::dnt::DntInformationProviderClassId},
    ModuleClass{"wz::dnt::DntTask", wz::dnt::DntTaskClassId},
    ModuleClass{"wz::dnt::DntTaskDrovanSettingsConverter", wz::dnt::DntTaskDrovanSettingsConverterClassId},
    ModuleClass{"wz::dnt::DntTaskStateChangedEventHandler", wz::dnt::DntTaskStateChangedEventHandlerClassId},
    ModuleClass{"wz::dnt_facade::DntFacade", wz::dnt_facade::DntFacadeClassId},
    ModuleClass{"wz::dnt_facade::DntIpResolver", wz::dnt_facade::DntIpResolverClassId},
    ModuleClass{"wz::harmful::Monitor", wz::harmful::MonitorClassId},
    ModuleClass{"wz::http::MissedHttpDetectDispatcherFactory", wz::http::MissedHttpDetectDispatcherFactoryClassId},
    ModuleClass{"wz::http_transformer::Utf8PersonalInfoTransformerFactory",
                wz::http_transformer::Utf8PersonalInfoTransformerFactoryClassId},
    ModuleClass{"wz::http_transformer::Utf8TransformerFactory", wz::http_transformer::Utf8TransformerFactoryClassId},
    ModuleClass{"wz::http_transformer::UrlEncodingTransformerFactory",
                wz::http_transformer::UrlEncodingTransformerFactoryClassId},
    ModuleClass{"wz::icu::IcuInitializer", wz::icu::IcuInitializerClassId},
    ModuleClass{"wz::response_provider::ResponseProvider", wz::response_provider::ResponseProviderClassId},
    ModuleClass{"wz::services::HostResolver", wz::services::HostResolverClassId},
    ModuleClass{"wz::services::url_processing::UrlFactory", wz::services::url_processing::UrlFactoryClassId},
    ModuleClass{"wz::services::url_processing::UrlMatcherFactory",
                wz::services::url_processing::UrlMatcherFactoryClassId},
    ModuleClass{"wz::time_control::TimeControl", wz::time_control::TimeControlClassId},
    ModuleClass{"wz::url_reputation::aggregated_info::CloudAnalyzerFactory",
                wz::url_reputation::aggregated_info::CloudAnalyzerFactoryClassId},
    ModuleClass{"wz::url_reputation::reputation::CloudAnalyzerFactory",
                wz::url_reputation::reputation::CloudAnalyzerFactoryClassId},
    ModuleClass{"wz::url_reputation::wcc::CloudAnalyzerFactory", wz::url_reputation::wcc::CloudAnalyzerFactoryClassId},
    ModuleClass{"wz::visited_site::VisitedSiteStatisticsSenderFactory",
                wz::visited_site::VisitedSiteStatisticsSenderFactoryClassId},
    ModuleClass{"wz::web_content_categorizer::stable_facade::UrlCategorizerFactory",
                wz::web_content_categorizer::stable_facade::UrlCategorizerFactoryClassId},
    ModuleClass{"wz::web_content_categorizer_engine::WebContentCategorizer",
                wz::web_content_categorizer_engine::WebContentCategorizerClassId},
    ModuleClass{"wz::web_site_blocker::WebSiteBlockerFacadeProvider",
                wz::web_site_blocker::WebSiteBlockerFacadeProviderClassId},
    ModuleClass{"wz::web_site_control::FilterFactoryProvider", wz::web_site_control::FilterFactoryProviderClassId},
};

TEST(ModuleClasses, AreAllCreatedAndReleasedAndThenTheModuleUnloads)
{
    wz::host::Module module;
    std::string reason;
    ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, module, reason), oxa::result::Ok) << reason;
    wz::host::StandInHostOptions options;
    options.dataFolder = WZ_HOST_DATA_PATH;
    std::unique_ptr<wz::host::StandInHost> host;
    ASSERT_EQ(wz::host::StandInHost::Start(module, options, host, reason), oxa::result::Ok) << reason;
    {
        // The browse detector also takes the browser's session monitor and a timer, which a host
        // offers only where browsers are watched.
        wz::host::WebSessionMonitor monitor;
        const auto timer = wz::host::CreateManualTimerService();
        wz::host::ServiceLocator locator(&host->Locator());
        monitor.PublishIn(locator);
        locator.Publish<app_core::ITimerService>(timer.Get());
        for (const auto& [name, classId] : ModuleClasses) {
            oxa::objptr_t<oxa::IObjectFactory> factory;
            ASSERT_EQ(module.GetObjectFactory(&locator, classId, factory.Receive()), oxa::result::Ok) << name;
            ASSERT_TRUE(factory) << name;
            oxa::objptr_t<oxa::IObject> object;
            EXPECT_EQ(factory->CreateInstance(&locator, 0, object.ReceiveObject()), oxa::result::Ok) << name;
            EXPECT_TRUE(object) << name;
        }
    }
    host->Release();
    EXPECT_TRUE(module.CanUnload()) << "no object of the module is left";
    host.reset();
    module.LastReferenceReleased();

    EXPECT_TRUE(module.Unload());
    EXPECT_FALSE(oxa::platform::Library::IsLoaded(WZ_MODULE_PATH));
}

} // namespace
