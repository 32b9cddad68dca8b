/*
 * Switches the blocker on for one locale and region and ties its two pipeline filters to the
 * facade's lifetime. Initialize first works out the prohibited list from the environment and stops
 * there if it is empty. Otherwise it builds a cache analyzer, a cloud analyzer and one blocker
 * over them, wraps the blocker in a request and a response filter factory, and registers both.
 * m_active records that both registrations succeeded, and the destructor relies on it.
 */
#include "facade_desktop/web_site_blocker/web_site_blocker_facade.h"

#include "app_core/environment.h"
#include "facade_desktop/common/response_provider/parental_control/response_provider_adapter.h"
#include "facade_desktop/web_site_blocker/web_site_blocker.h"
#include "internal/helpers/text/case_conversion.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/objptr.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/http_pipeline.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/web_site_control/filter_factory_provider.h"
#include "wz/web_site_control/response_provider.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace wz::web_site_blocker {
namespace {

namespace pipeline = traffic_processing::protocollers::http::pipeline;
namespace custom_url_processor = traffic_processing::protocollers::http::custom_url_processor;
namespace wsc = wz::web_site_control;
namespace wcc = url_reputation::wcc;

// The one web category that the blocker can prohibit.
constexpr std::uint32_t ProhibitedCategory = 21;

// The two filters differ in ID and mode but share one order value.
constexpr std::uint32_t RequestFilterId = 0x61F1B566;
constexpr std::uint32_t RequestFilterMode = 1;
constexpr std::uint32_t ResponseFilterId = 0xC4B20516;
constexpr std::uint32_t ResponseFilterMode = 2;
constexpr std::uint32_t FilterOrder = 9;

// Whether `text`, expanded and lower-cased, holds `part`; a text that does not expand holds nothing.
bool ExpansionHolds(app_core::IEnvironment& environment, const char16_t* text, std::string_view part)
{
    oxa::string16_t expanded;
    // A failed expansion or conversion counts as "not held", so an environment that lacks the
    // variable leaves the blocker off instead of failing Initialize.
    if (oxa::Failed(environment.Expand(text, &expanded))) {
        return false;
    }
    oxa::string8_t utf8;
    if (oxa::Failed(helpers::ConvertUtf16ToUtf8(expanded.begin(), expanded.end(), utf8))) {
        return false;
    }
    const oxa::string8_t lowered = helpers::ToLower(utf8);
    // Only the expanded text is lower-cased, so `part` has to be lower case already. This is a
    // substring search: "ja-JP" becomes "ja-jp" and holds "ja", and "JP" becomes "jp" and holds
    // "jp".
    return lowered.view().find(part) != std::string_view::npos;
}

} // namespace

namespace detail {

CategoryIds BuildProhibitedCategoryList(app_core::IEnvironment& environment)
{
    CategoryIds prohibited;
    // Either match is enough, and the category is added once even if both would match. The region
    // is expanded only when the localization does not hold "ja".
    if (ExpansionHolds(environment, u"%Localization%", "ja") || ExpansionHolds(environment, u"%ProductRegion%", "jp")) {
        prohibited.push_back(ProhibitedCategory);
    }
    return prohibited;
}

} // namespace detail

WebSiteBlockerFacade::WebSiteBlockerFacade(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

WebSiteBlockerFacade::~WebSiteBlockerFacade()
{
    // False when the list was empty or Initialize failed. Neither case leaves a registration, so
    // there is nothing to remove or to trace.
    if (!m_active) {
        return;
    }
    // Explicit resets fix the order: members are destroyed in reverse order of declaration, which
    // would remove the response filter first. They also put the removal before the trace that
    // reports it.
    m_requestRegistration.reset();
    m_responseRegistration.reset();
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, " Web site control filters is unregistered");
}

void WebSiteBlockerFacade::Initialize(const WebSiteBlockerFacadeSettings& settings,
                                      const helpers::ServiceBundle& cultureServices)
{
    const auto environment = oxa::GetInterface<app_core::IEnvironment>(Locator());
    detail::CategoryIds prohibited = detail::BuildProhibitedCategoryList(*environment);
    // Returning here is a success: the facade exists but does nothing, and none of the services
    // below has to be present in the locator.
    if (prohibited.empty()) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Prohibited categories list is empty");
        return;
    }
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Prohibited categories list size: ", prohibited.size());

    const auto analyzers = oxa::GetInterface<wcc::ICloudAnalyzerFactory>(Locator());
    oxa::objptr_t<wcc::ICloudAnalyzer> cache;
    // The blocker needs the two modes apart: the cache-only analyzer is called synchronously while
    // a request waits, and the cloud-only one reports later.
    oxa::CheckResult(analyzers->CreateAnalyzer(url_reputation::AnalyzerMode::CacheOnly, cache.Receive()));
    oxa::objptr_t<wcc::ICloudAnalyzerAsync> cloud;
    oxa::CheckResult(analyzers->CreateAsyncAnalyzer(url_reputation::AnalyzerMode::CloudOnly, cloud.Receive()));

    const auto blocker = oxa::MakeLocatorObject<wsc::IWebSiteControlUrlAnalyzer, WebSiteBlocker>(
        Locator(), WebSiteBlockerParameters{std::move(prohibited), std::move(cache), std::move(cloud),
                                            oxa::objptr_t<IWebSiteBlockerEventsSink>(settings.eventsSink)});

    oxa::objptr_t<custom_url_processor::IUrlFilterRegistry> registry;
    oxa::CheckResult(
        oxa::GetInterface<custom_url_processor::ICustomUrlProcessor>(Locator())->GetRegistry(registry.Receive()));
    const auto pages = parental_control::CreateWebSiteBlockerResponseProvider(
        Locator(), oxa::GetInterface<wsc::IResponseServiceProvider>(Locator()), cultureServices);
    // Both casts lead to the same object as `blocker`. A URL reported through `feedback` therefore
    // lands in the white list that the request and the response side read.
    const auto sessions = oxa::query_interface_cast<wsc::IWebSiteControlFacadeSessionFactory>(blocker.Get());
    const auto feedback = oxa::query_interface_cast<wsc::IVerdictFeedback>(blocker.Get());

    // Nothing is registered before this point, so a failure above needs no undoing.
    try {
        const auto provider =
            oxa::GetInterface<wsc::IFilterFactoryProvider>(Locator(), wsc::FilterFactoryProviderClassId);
        const wsc::FilterOptions options{1, 0};
        const wsc::FilterServices services{feedback, pages, registry, nullptr, nullptr};
        oxa::objptr_t<pipeline::IRequestFilterFactory> requestFactory;
        oxa::CheckResult(
            provider->CreateRequestFilterFactory(&options, &services, blocker.Get(), requestFactory.Receive()));
        oxa::objptr_t<pipeline::IResponseFilterFactory> responseFactory;
        oxa::CheckResult(
            provider->CreateResponseFilterFactory(&options, &services, sessions.Get(), responseFactory.Receive()));

        auto pipelineService = oxa::GetInterface<pipeline::IHttpPipelineServiceV1>(Locator());
        const pipeline::FilterDescriptor requestDescriptor{RequestFilterId, RequestFilterMode, FilterOrder, {}};
        const pipeline::FilterDescriptor responseDescriptor{ResponseFilterId, ResponseFilterMode, FilterOrder, {}};
        // If the second registration throws, this one already stands; the handler below takes it
        // back.
        m_requestRegistration =
            std::make_unique<Registration>(pipelineService, requestDescriptor, requestFactory.Get());
        m_responseRegistration =
            std::make_unique<Registration>(std::move(pipelineService), responseDescriptor, responseFactory.Get());
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, " Web site control filters is registered");
        // Set last, once both registrations are in place.
        m_active = true;
    } catch (...) {
        static_cast<void>(oxa::ManageException(Tracer()));
        // Done here so that no filter stays in the pipeline however long the failed facade lives
        // on. The exception then goes on to the caller, who learns that the facade is unusable.
        m_requestRegistration.reset();
        m_responseRegistration.reset();
        throw;
    }
}

} // namespace wz::web_site_blocker
