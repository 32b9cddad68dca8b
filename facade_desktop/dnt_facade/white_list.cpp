/*
 * Builds the matcher of excluded sites and asks it about pages. Both sides pass through
 * ExtractUrlHost, and they must keep doing so, or masks and pages would be compared in different
 * forms.
 */
#include "facade_desktop/dnt_facade/white_list.h"

#include "internal/helpers/url/url_host.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

namespace wz::dnt_facade {

using services::url_processing::IUrlMatcher;
using services::url_processing::IUrlMatcherFactory;
using services::url_processing::UrlMaskDescription;

oxa::objptr_t<IUrlMatcher> CreateWhiteList(oxa::IServiceLocator* locator,
                                           const oxa::types::vector_t<wz::dnt::DntSiteExclusion>& exclusions)
{
    oxa::types::vector_t<UrlMaskDescription> masks;
    for (const wz::dnt::DntSiteExclusion& exclusion : exclusions) {
        masks.push_back(UrlMaskDescription{wz::helpers::ExtractUrlHost(exclusion.mask), false});
    }
    const auto factory = oxa::GetInterface<IUrlMatcherFactory>(locator);
    oxa::objptr_t<IUrlMatcher> whiteList;
    const oxa::result_t created = factory->CreateUrlMatcherFromDescriptions(masks, whiteList.Receive());
    if (oxa::Failed(created)) {
        // Drops the pointer without releasing it, as a failed call hands over no reference to own.
        whiteList.Detach();
        oxa::CheckResult(created);
    }
    // An empty exclusion list still has to yield a matcher, because DntSessionFactory refuses a
    // null one.
    oxa::Check(whiteList != nullptr);
    return whiteList;
}

bool IsInWhiteList(IUrlMatcher& whiteList, const oxa::string16_t& url, oxa::ITracer* tracer)
{
    if (url.empty()) {
        return false;
    }
    bool matched = false;
    // A failed match throws, so it is not mistaken for "not listed".
    oxa::CheckResult(whiteList.Match(wz::helpers::ExtractUrlHost(url), &matched));
    if (matched) {
        oxa::tracer::Trace(tracer, oxa::trace_level::Info, "In white list url: ", url);
    }
    return matched;
}

} // namespace wz::dnt_facade
