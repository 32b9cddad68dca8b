/*
 * Composes the page that answers a detected request: it registers the link, asks the provider for
 * the page text and appends a marker that describes the verdict. The link has to be registered
 * first because it travels in the provider's request, and the marker has to come last because it
 * is added to the finished text.
 */
#include "facade_desktop/anti_phishing/http/request_filter/block_page.h"

#include "facade_desktop/anti_phishing/http/common/analysis_result.h"
#include "facade_desktop/anti_phishing/http/link_filter/custom_url_filter.h"
#include "facade_desktop/common/http/http_response_generator.h"
#include "internal/oxa/exception.h"

namespace wz::anti_phishing::http {

namespace {

// The page carries the link whatever the registry answers: without one it is empty.
oxa::string8_t RegisterOpenAnywayLink(oxa::IServiceLocator* locator, const Services& services,
                                      const oxa::string8_t& url, const AnalysisResult& result)
{
    // A filter that cannot be created throws and leaves no page at all, unlike a registry that
    // refuses it.
    const auto filter = CreateCustomUrlFilter(locator, url, result, services.temporaryWhiteUrls.Get());
    oxa::string8_t link;
    static_cast<void>(services.customUrlRegistry->RegisterFilter(filter.Get(), &link));
    return link;
}

} // namespace

oxa::string8_t MakeBlockPage(oxa::IServiceLocator* locator, const Services& services, IResponseProvider& provider,
                             const oxa::string8_t& url, const AnalysisResult& result, std::uint32_t processId,
                             SilentMark silentMark)
{
    ResponseRequest request;
    request.blocked = IsBlocked(result) ? 1 : 0;
    // The number is carried over as it is, so the two enums have to agree value for value.
    request.detectSource = static_cast<ResponseDetectSource>(result.detectSource);
    request.falsePositiveUrl = RegisterOpenAnywayLink(locator, services, url, result);
    request.url = url;
    request.processId = processId;
    oxa::string8_t page;
    oxa::CheckResult(provider.GetResponse(&request, &page));

    wz::http::ResponseTemplateMarker marker;
    marker.valid = true;
    // Both conditions are needed: with any other SilentMark the marker says false even if
    // isSilentVerdict is 1.
    marker.silentVerdict = silentMark == SilentMark::AsTheResultSays && result.isSilentVerdict != 0;
    marker.feature = wz::http::ResponseTemplateFeature::AntiPhishing;
    // The result has to name a source, since one without it throws here and no page is returned.
    marker.source = ToMarkerSource(result.detectSource);
    page.append(wz::http::MakeResponseTemplateMarker(marker));
    return page;
}

} // namespace wz::anti_phishing::http
