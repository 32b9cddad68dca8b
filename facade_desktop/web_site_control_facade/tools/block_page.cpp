/*
 * Builds the block page response in a fixed chain: the false-positive link first, then the page
 * parameters that carry it, then the provider's page text, then the HTTP message around that text.
 * Each step needs the result of the one before, and a failing step throws, so the caller gets a
 * complete response or none.
 */
#include "facade_desktop/web_site_control_facade/tools/block_page.h"

#include "facade_desktop/web_site_control_facade/links/block_page_links.h"
#include "internal/helpers/principal_id/principal_id_converters.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"

#include <utility>

namespace wz::web_site_control {
namespace {

oxa::string8_t MakeFalsePositiveLink(oxa::IServiceLocator* locator, const FilterContext& context,
                                     const BlockedRequest& request)
{
    const std::uint8_t strict = request.verdict.isStrictProhibitedResource;
    // MakeFilterContext fills linkMaker only when the services name a session-filter host. Without
    // a host, CanMakeBlockPage has already required urlFilterRegistry, which is why the fallback
    // below dereferences it unchecked.
    if (context.linkMaker) {
        return BuildTokenLink(request.url, *context.encryption, strict, *context.linkMaker);
    }
    return BuildBlockPageLink(locator, request.userId, request.url, *context.services.urlFilterRegistry,
                              context.services.verdictFeedback.Get(), strict);
}

oxa::string8_t GetBlockPage(parental_control::web_site_control::IResponseProvider& provider,
                            const parental_control::web_site_control::BlockPageParameters& parameters)
{
    oxa::string8_t page;
    // A failure code becomes an exception here, so a page left empty or half written by a failed
    // call is not returned.
    oxa::CheckResult(provider.GetResponse(&parameters, &page));
    return page;
}

} // namespace

bool CanMakeBlockPage(const FilterServices& services) noexcept
{
    // Feedback and a provider alone are not enough: with neither a registry nor a session-filter
    // host the answer is false, as no link could be made.
    return services.verdictFeedback && services.responseProvider &&
           (services.urlFilterRegistry || services.sessionFilterHost);
}

oxa::objptr_t<traffic_processing::protocollers::http::IHttpMessage>
MakeBlockPageResponse(oxa::IServiceLocator* locator, const FilterContext& context, const BlockedRequest& request,
                      traffic_processing::protocollers::http::IRequestMessageHeader* requestHeader)
{
    oxa::string8_t link = MakeFalsePositiveLink(locator, context, request);

    parental_control::web_site_control::BlockPageParameters parameters;
    oxa::CheckResult(wz::helpers::ConvertUtf16ToUtf8(request.pageUrl.begin(), request.pageUrl.end(), parameters.url));
    parameters.verdictReason = request.verdict.serviceVerdict.verdictReason;
    parameters.categories = request.verdict.serviceVerdict.categories;
    parameters.isStrictProhibitedResource = request.verdict.isStrictProhibitedResource;
    parameters.processId = request.processId;
    parameters.userSid = wz::helpers::ConvertStringToSid(request.userId);
    // The link is moved, so `link` must not be read after this line.
    parameters.falsePositiveLink = std::move(link);

    const oxa::string8_t page = GetBlockPage(*context.services.responseProvider, parameters);
    oxa::objptr_t<traffic_processing::protocollers::http::IHttpMessage> response;
    context.responses.Generate(requestHeader, page, response.Receive());
    return response;
}

} // namespace wz::web_site_control
