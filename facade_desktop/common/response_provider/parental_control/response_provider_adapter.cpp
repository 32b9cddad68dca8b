#include "facade_desktop/common/response_provider/parental_control/response_provider_adapter.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace wz::parental_control {
namespace {

wz::web_site_control::ResponseVerdict MakeVerdict(const web_site_control::BlockPageParameters& request)
{
    wz::web_site_control::ResponseVerdict verdict;
    verdict.serviceVerdict.recommendedAction = wz::web_site_control::RecommendedAction::Deny;
    verdict.serviceVerdict.verdictReason = request.verdictReason;
    verdict.serviceVerdict.categories = request.categories;
    verdict.serviceVerdict.isFinal = true;
    verdict.isStrictProhibitedResource = request.isStrictProhibitedResource != 0;
    return verdict;
}

} // namespace

ResponseProviderAdapter::ResponseProviderAdapter(oxa::IServiceLocator* locator,
                                                 oxa::objptr_t<wz::web_site_control::IResponseServiceProvider> pages,
                                                 wz::helpers::ServiceBundle cultureServices)
    : ObjectRootEx(locator), m_pages(std::move(pages)), m_cultureServices(std::move(cultureServices))
{
    oxa::Check(m_pages && m_cultureServices.processMonitor && m_cultureServices.processInfo &&
               m_cultureServices.cultureProvider);
}

oxa::result_t ResponseProviderAdapter::GetResponse(const web_site_control::BlockPageParameters* request,
                                                   oxa::string8_t* page) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(request != nullptr && page != nullptr);
        const auto culture = wz::helpers::ExtractProcessCulture(request->processId, m_cultureServices);
        wz::web_site_control::WebSiteControlResponseRequest pageRequest;
        pageRequest.verdict = MakeVerdict(*request);
        const auto provider = CreateResponseProvider(culture, pageRequest.verdict);
        pageRequest.url = request->url;
        pageRequest.falsePositiveUrl = request->falsePositiveLink;
        return provider->GetResponse(&pageRequest, page);
    });
}

oxa::objptr_t<wz::web_site_control::IResponseProvider>
WebSiteBlockerResponseProviderAdapter::CreateResponseProvider(const wz::helpers::ProcessCulture& culture,
                                                              const wz::web_site_control::ResponseVerdict& /*verdict*/)
{
    oxa::objptr_t<wz::web_site_control::IResponseProvider> provider;
    oxa::CheckResult(Pages().GetBlockerResponse(&culture, provider.Receive()));
    // A success without a page provider leaves no page to ask for.
    oxa::Check(static_cast<bool>(provider));
    return provider;
}

oxa::objptr_t<web_site_control::IResponseProvider>
CreateWebSiteBlockerResponseProvider(oxa::IServiceLocator* locator,
                                     oxa::objptr_t<wz::web_site_control::IResponseServiceProvider> pages,
                                     wz::helpers::ServiceBundle cultureServices)
{
    return oxa::CreateObject<web_site_control::IResponseProvider, WebSiteBlockerResponseProviderAdapter>(
        locator, locator, std::move(pages), std::move(cultureServices));
}

} // namespace wz::parental_control
