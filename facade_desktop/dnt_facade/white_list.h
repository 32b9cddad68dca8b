// The white list of the sites on which tracking protection is off: a URL matcher of the hosts of
// the exclusions' masks, each exactly as written and never expanded, so that "example.org" covers
// that host alone and "*.example.org" its subdomains alone. A URL is on the list when its host,
// exactly as written, matches. The matcher never changes; any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "oxa/vector.h"
#include "wz/dnt/dnt_site_exclusion.h"
#include "wz/url_processing/url.h"

namespace wz::dnt_facade {

// Through the locator's URL matcher factory (missing: oxa::GetInterfaceException; a failure:
// oxa::CheckResultFailedException). A mask whose host cannot be taken throws
// oxa::network::UrlSyntaxError.
oxa::objptr_t<services::url_processing::IUrlMatcher>
CreateWhiteList(oxa::IServiceLocator* locator, const oxa::types::vector_t<wz::dnt::DntSiteExclusion>& exclusions);

// An empty URL is not on the list. A hit is traced at level 700. A URL whose host cannot be taken
// throws oxa::network::UrlSyntaxError, a failed match oxa::CheckResultFailedException.
bool IsInWhiteList(services::url_processing::IUrlMatcher& whiteList, const oxa::string16_t& url, oxa::ITracer* tracer);

} // namespace wz::dnt_facade
