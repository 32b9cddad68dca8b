/*
 * Turns a class ID into an object factory by walking one constant table from top to bottom. An
 * entry pairs an ID with a plain function pointer, so classes of unrelated types sit in one array
 * and the walk needs no knowledge of them. Ordinary entries are called only when their ID matches,
 * while the four sub-list entries get the requested ID and decide for themselves. The first getter
 * that answers anything but "not implemented" settles the request, success or failure alike, which
 * makes the order of entries part of the behaviour. The table is a compile-time constant, so
 * reading it needs no lock.
 */
#include "module/class_table.h"

#include "facade_desktop/adware_http_blocker/http_blocker.h"
#include "facade_desktop/anti_banner/facade/filter_factory_provider_impl.h"
#include "facade_desktop/anti_banner/task/anti_banner_task.h"
#include "facade_desktop/anti_malware/deterministic/anti_malware.h"
#include "facade_desktop/anti_malware/facade/anti_malware_impl.h"
#include "facade_desktop/anti_malware/http/filter_factory_provider.h"
#include "facade_desktop/anti_malware/http_events_dispatcher/http_events_dispatcher.h"
#include "facade_desktop/anti_malware/monitor/monitor.h"
#include "facade_desktop/anti_malware/stable_facade/plain_url_analyzer_factory.h"
#include "facade_desktop/anti_malware/statistics_aggregator/anti_malware_statistics_aggregator.h"
#include "facade_desktop/anti_malware/temporary_white_urls/temporary_white_urls.h"
#include "facade_desktop/anti_phishing/deterministic/anti_phishing.h"
#include "facade_desktop/anti_phishing/events_subscription_dispatcher/events_subscription_dispatcher.h"
#include "facade_desktop/anti_phishing/facade_settings/anti_phishing_facade.h"
#include "facade_desktop/anti_phishing/heuristic/anti_phishing.h"
#include "facade_desktop/anti_phishing/http/request_filter/request_filter_factory.h"
#include "facade_desktop/anti_phishing/http/response_filter/response_filter_factory.h"
#include "facade_desktop/anti_phishing/monitor/monitor.h"
#include "facade_desktop/anti_phishing/stable_facade/plain_url_analyzer_factory.h"
#include "facade_desktop/anti_phishing/statistics_aggregator/anti_phishing_statistics_aggregator.h"
#include "facade_desktop/anti_phishing/suspicious_domain_ssl_filter/ssl_filter.h"
#include "facade_desktop/anti_phishing/temporary_white_urls/temporary_white_urls.h"
#include "facade_desktop/anti_phishing_facade/plain/anti_phishing_plain_facade.h"
#include "facade_desktop/anti_phishing_facade/sessions/anti_phishing_session_facade.h"
#include "facade_desktop/arenix/monitor.h"
#include "facade_desktop/browse_detector/browse_detector.h"
#include "facade_desktop/categorization/engine_stub/web_content_categorizer.h"
#include "facade_desktop/categorization/facade/web_content_categorizer.h"
#include "facade_desktop/categorization/finance_url_categorizer/finance_url_categorizer.h"
#include "facade_desktop/categorization/stable_facade/url_categorizer_factory.h"
#include "facade_desktop/categorization/threat_view/threat_view_factory.h"
#include "facade_desktop/categorization/validators/validators.h"
#include "facade_desktop/categorization/wcc_view/category_view_factory.h"
#include "facade_desktop/categorization/web_content_categorizer/web_content_categorizer.h"
#include "facade_desktop/common/http_transformer/http_transformer_factories.h"
#include "facade_desktop/common/response_provider/response_provider.h"
#include "facade_desktop/dnt/control/dnt_class_factories.h"
#include "facade_desktop/dnt/events/dnt_event_dispatcher.h"
#include "facade_desktop/dnt/events/dnt_information_provider.h"
#include "facade_desktop/dnt/ip_resolver/dnt_ip_resolver.h"
#include "facade_desktop/dnt/task/dnt_task.h"
#include "facade_desktop/dnt/task_drovan_settings_converter/task_drovan_settings_converter.h"
#include "facade_desktop/harmful_monitor/monitor.h"
#include "facade_desktop/missed_http_detect/missed_http_detect_dispatcher_factory.h"
#include "facade_desktop/url_reputation/cloud_analyzer_factories.h"
#include "facade_desktop/web_site_blocker/web_site_blocker_facade_provider.h"
#include "facade_desktop/web_site_control_facade/provider/filter_factory_provider.h"
#include "internal/helpers/icu/icu_initializer.h"
#include "internal/oxa/object_base.h"
#include "services/anti_banner/partner_information/partner_information.h"
#include "services/anti_banner/rules_provider/rules_provider_factory.h"
#include "services/anti_banner/task_control/task_control_factories.h"
#include "services/anti_banner/task_control/task_drovan_settings_converter.h"
#include "services/domain_public_suffix/domain_public_suffix.h"
#include "services/drovan_adapter/drovan_adapter.h"
#include "services/host_resolver/host_resolver.h"
#include "services/time_control/time_control.h"
#include "services/url_processing/url_factory.h"
#include "services/url_processing/url_matcher_factory.h"
#include "services/visited_site_statistics_sender/visited_site_statistics_sender_factory.h"
#include "services/webnetstat/web_net_stat.h"
#include "wz/anti_phishing/suspicious_domain.h"

#include <array>

namespace wz::module {
namespace {

namespace anti_banner = wz::anti_banner;
namespace anti_banner_facade = wz::anti_banner_facade;
namespace anti_malware = wz::anti_malware;
namespace anti_phishing = wz::anti_phishing;
namespace anti_phishing_facade = wz::anti_phishing_facade;
namespace url_processing = wz::services::url_processing;
namespace categorizer_core = wz::categorization::web_content_categorizer;
namespace categorizer_facade = wz::categorization::web_content_categorizer_facade;
namespace finance = wz::categorization::finance_url_categorizer;
namespace stable_categorizer = wz::web_content_categorizer::stable_facade;
namespace engine_stub = wz::web_content_categorizer_engine;

// Answers the factory of `classId`, or 0x80000043 with a null factory for an ID it does not serve.
using FactoryGetter = oxa::result_t (*)(oxa::IServiceLocator* locator, oxa::clsid_t classId,
                                        oxa::IObjectFactory** factory);

// Adapts the factory maker of one class to the FactoryGetter signature, so that the table can hold
// it as an ordinary function pointer. The ID goes unused because T already fixes the class:
// whoever calls this must have matched the ID first. The parameter still has to be there, since
// the signature is shared with the sub-lists, which do need it.
template <class T>
oxa::result_t GetFactoryOf(oxa::IServiceLocator* locator, oxa::clsid_t /*classId*/, oxa::IObjectFactory** factory)
{
    // The result goes back unchanged, so a failure to make the factory reaches the walk with its
    // own code. Should that code be "not implemented", the walk treats it as a refusal and goes on
    // to later entries.
    return oxa::GetClassObjectFactory<T>(locator, factory);
}

// No class has the ID 0: an entry of it is a sub-list, which a feature keeps of its own classes
// and which is asked with every ID that reaches its place.
constexpr oxa::clsid_t SubList = 0;

// One row of the table, kept a plain aggregate so that it can be a compile-time constant and be
// written with braces. The order of the fields matters: both ClassOf and the sub-list rows fill
// them by position, ID first and getter second.
struct ClassEntry
{
    // Compared for equality only. An ordinary class must not use 0 here: its row would then be
    // taken for a sub-list and be called for IDs that are not its own, and as GetFactoryOf ignores
    // the ID, it would hand out a factory of the wrong class.
    oxa::clsid_t classId;
    FactoryGetter getFactory;
};

// Makes the row of an ordinary class. The type and the ID are given separately and the compiler
// does not check that they belong together: a row with the type of one class and the ID of another
// still compiles, and answers that ID with the other type's factory. Take both from the same class
// when adding a row.
template <class T>
constexpr ClassEntry ClassOf(oxa::clsid_t classId)
{
    // Naming GetFactoryOf<T> here instantiates it for T, which is why this source includes the
    // header of each class it lists. The address of a function is a constant expression, so the
    // table needs no start-up code and does not depend on the order in which static objects are
    // initialized.
    return {classId, GetFactoryOf<T>};
}

// Tested in this order. A getter that answers "not implemented" lets the walk go on, so that a
// later entry may still serve the same ID.
constexpr std::array ClassTable{
    ClassOf<anti_malware::AntiMalwareStatisticsAggregator>(anti_malware::AntiMalwareStatisticsAggregatorClassId),
    ClassOf<anti_phishing::AntiPhishingStatisticsAggregator>(anti_phishing::AntiPhishingStatisticsAggregatorClassId),
    ClassOf<anti_malware::FilterFactoryProvider>(anti_malware::FilterFactoryProviderClassId),
    ClassOf<anti_malware::deterministic::AntiMalware>(anti_malware::deterministic::AntiMalwareClassId),
    ClassOf<anti_malware::AntiMalwareImpl>(anti_malware::AntiMalwareClassId),
    ClassOf<anti_malware::TemporaryWhiteUrls>(anti_malware::TemporaryWhiteUrlsClassId),
    ClassEntry{SubList, wz::http_transformer::GetTransformerFactory},
    ClassOf<wz::response_provider::ResponseProvider>(wz::response_provider::ResponseProviderClassId),
    ClassOf<anti_phishing::http::RequestFilterFactory>(anti_phishing::http::RequestFilterFactoryClassId),
    ClassOf<anti_phishing::http::ResponseFilterFactory>(anti_phishing::http::ResponseFilterFactoryClassId),
    ClassOf<anti_phishing::heuristic::AntiPhishing>(anti_phishing::heuristic::AntiPhishingClassId),
    ClassOf<anti_phishing::deterministic::AntiPhishing>(anti_phishing::deterministic::AntiPhishingClassId),
    ClassOf<wz::http::MissedHttpDetectDispatcherFactory>(wz::http::MissedHttpDetectDispatcherFactoryClassId),
    ClassOf<wz::icu::IcuInitializer>(wz::icu::IcuInitializerClassId),
    ClassOf<wz::services::HostResolver>(wz::services::HostResolverClassId),
    ClassEntry{SubList, wz::url_reputation::GetObjectFactory},
    ClassOf<anti_banner_facade::FilterFactoryProviderImpl>(anti_banner_facade::FilterFactoryProviderClassId),
    ClassOf<anti_banner::RulesProviderFactory>(anti_banner::RulesProviderFactoryClassId),
    ClassOf<anti_banner::PartnerInformation>(anti_banner::PartnerInformationClassId),
    ClassOf<wz::browse_detection::BrowseDetector>(wz::browse_detection::BrowseDetectorClassId),
    ClassOf<finance::FinanceUrlCategorizer>(finance::FinanceUrlCategorizerClassId),
    ClassOf<url_processing::UrlFactory>(url_processing::UrlFactoryClassId),
    ClassOf<url_processing::UrlMatcherFactory>(url_processing::UrlMatcherFactoryClassId),
    ClassOf<wz::time_control::TimeControl>(wz::time_control::TimeControlClassId),
    ClassOf<wz::web_site_blocker::WebSiteBlockerFacadeProvider>(
        wz::web_site_blocker::WebSiteBlockerFacadeProviderClassId),
    ClassOf<anti_malware::HttpEventsDispatcher>(anti_malware::HttpEventsDispatcherClassId),
    ClassOf<anti_malware::Monitor>(anti_malware::MonitorClassId),
    ClassOf<categorizer_facade::WebContentCategorizer>(categorizer_facade::WebContentCategorizerClassId),
    ClassOf<categorizer_core::WebContentCategorizer>(categorizer_core::WebContentCategorizerClassId),
    ClassOf<wz::web_site_control::FilterFactoryProvider>(wz::web_site_control::FilterFactoryProviderClassId),
    ClassOf<anti_phishing_facade::AntiPhishingFacade>(anti_phishing_facade::AntiPhishingFacadeClassId),
    ClassOf<anti_phishing_facade::AntiPhishingPlainFacade>(anti_phishing_facade::AntiPhishingPlainFacadeClassId),
    ClassOf<anti_phishing_facade::AntiPhishingSessionFacade>(anti_phishing_facade::AntiPhishingSessionFacadeClassId),
    ClassOf<anti_phishing::TemporaryWhiteUrls>(anti_phishing::TemporaryWhiteUrlsClassId),
    ClassOf<anti_phishing::DetectionEventsSubscriptionDispatcher>(
        anti_phishing::DetectionEventsSubscriptionDispatcherClassId),
    ClassOf<webnetstat::WebNetStat>(webnetstat::WebNetStatClassId),
    ClassOf<anti_phishing::suspicious_domain::SslFilter>(anti_phishing::suspicious_domain::SslFilterClassId),
    ClassOf<anti_phishing::Monitor>(anti_phishing::MonitorClassId),
    ClassOf<wz::DrovanAdapter>(wz::DrovanAdapterClassId),
    ClassOf<wz::adware::HttpBlocker>(wz::adware::HttpBlockerClassId),
    ClassOf<anti_malware::stable_facade::PlainUrlAnalyzerFactory>(
        anti_malware::stable_facade::PlainUrlAnalyzerFactoryClassId),
    ClassOf<anti_phishing::stable_facade::PlainUrlAnalyzerFactory>(
        anti_phishing::stable_facade::PlainUrlAnalyzerFactoryClassId),
    ClassOf<stable_categorizer::UrlCategorizerFactory>(stable_categorizer::UrlCategorizerFactoryClassId),
    ClassOf<anti_banner::AntiBannerTask>(anti_banner::AntiBannerTaskClassId),
    ClassOf<anti_banner::TaskDrovanSettingsConverter>(anti_banner::TaskDrovanSettingsConverterClassId),
    ClassEntry{SubList, anti_banner::GetTaskControlFactory},
    ClassOf<wz::DomainPublicSuffix>(wz::DomainPublicSuffixClassId),
    ClassOf<wz::visited_site::VisitedSiteStatisticsSenderFactory>(
        wz::visited_site::VisitedSiteStatisticsSenderFactoryClassId),
    ClassOf<wz::categorization::Validators>(wz::categorization::ValidatorsClassId),
    ClassOf<wz::categorization::wcc_view::CategoryViewFactory>(
        wz::categorization::wcc_view::CategoryViewFactoryClassId),
    ClassOf<wz::categorization::threat_view::ThreatViewFactory>(
        wz::categorization::threat_view::ThreatViewFactoryClassId),
    ClassOf<wz::dnt_facade::DntIpResolver>(wz::dnt_facade::DntIpResolverClassId),
    ClassOf<wz::dnt::DntTask>(wz::dnt::DntTaskClassId),
    ClassOf<wz::dnt::DntTaskDrovanSettingsConverter>(wz::dnt::DntTaskDrovanSettingsConverterClassId),
    ClassOf<wz::dnt::DntEventDispatcher>(wz::dnt::DntEventDispatcherClassId),
    ClassEntry{SubList, wz::dnt::GetDntClassFactory},
    ClassOf<wz::dnt::DntInformationProvider>(wz::dnt::DntInformationProviderClassId),
    ClassOf<wz::harmful::Monitor>(wz::harmful::MonitorClassId),
    ClassOf<wz::arenix::Monitor>(wz::arenix::MonitorClassId),
    ClassOf<engine_stub::WebContentCategorizer>(engine_stub::WebContentCategorizerClassId),
};

} // namespace

// Finds the first row willing to serve the ID and passes on its answer. `factory` must point to
// writable storage, because it is written before any row is tested. For example, a request for the
// ID of ResponseProvider, the eighth row, passes over the six ordinary rows at the top, asks the
// HTTP transformer sub-list in the seventh, and reaches its own row only if that sub-list
// declines.
oxa::result_t GetClassObjectFactory(oxa::IServiceLocator* locator, oxa::clsid_t classId, oxa::IObjectFactory** factory)
{
    // The output is cleared at the start of every turn, so whatever a declining getter may have
    // left there does not carry over to the next one.
    for (const ClassEntry& entry : ClassTable) {
        *factory = nullptr;
        // A row is skipped only if it is neither an exact match nor a sub-list. Dropping the
        // second test would make the classes served by sub-lists unreachable, since their IDs do
        // not appear in this table.
        if (entry.classId != classId && entry.classId != SubList) {
            continue;
        }
        // The requested ID is passed, not the row's own: for a sub-list the row holds 0, which
        // would tell the getter nothing about the class wanted.
        const oxa::result_t result = entry.getFactory(locator, classId, factory);
        // Any other failure also ends the walk, so the caller sees the real reason and no later
        // row is tried in its place. Where two rows share an ID, the second is therefore asked
        // only after the first has declined.
        if (result != oxa::result::NotImplemented) {
            return result;
        }
    }
    *factory = nullptr;
    // Reached when no ID matched and all the sub-lists declined, or when a matching row declined
    // and nothing after it served the ID. The output is cleared once more just before, because the
    // last row has no following turn to do it.
    return oxa::result::NotImplemented;
}

} // namespace wz::module
