// The filter lists' verdict on one request URL seen on one page. The checker reads one storage
// snapshot for the whole call and keeps nothing; any number of threads at once.
#pragma once

#include "oxa/tracer.h"
#include "services/anti_banner/rules_provider/rules/content_filter.h"
#include "services/anti_banner/rules_provider/rules/search_context.h"
#include "services/anti_banner/rules_provider/rules/url_rule_storage.h"
#include "wz/anti_banner/url_analyzer.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"

#include <string_view>

namespace wz::anti_banner::rule_processing {

// Whether a page exception of `storage` with a kind of `mask` covers the page of `context`
// (generic rules allowed). The matching rule is traced at level 700 (info).
bool IsPageException(oxa::ITracer* tracer, const UrlRuleStorage& storage, std::string_view pageUrl,
                     const SearchContext& context, ContentMask mask);

// NotFound, FoundInBlackList, FoundInWhiteList or BelongsToWhitePage for `url` requested by the
// page `pageUrl` (empty: the request is its own page), for a request of the kinds `requestMask`.
// Page exceptions win over everything, exceptions over blocking rules. The found rule is traced at
// level 700 (info). Throws oxa::network::UrlSyntaxError for a URL the framework's parser rejects
// and oxa::CheckResultFailedException when the public-suffix service fails.
UrlVerdict CheckUrl(oxa::ITracer* tracer, IDomainPublicSuffix& publicSuffix, const UrlRuleStorage& storage,
                    std::string_view url, std::string_view pageUrl, ContentMask requestMask);
// The same for a caller that has parsed the page already: `pageHost` is UrlHost of `pageUrl`, or
// of `url` when `pageUrl` is empty.
UrlVerdict CheckUrl(oxa::ITracer* tracer, IDomainPublicSuffix& publicSuffix, const UrlRuleStorage& storage,
                    std::string_view url, std::string_view pageUrl, std::string_view pageHost, ContentMask requestMask);

} // namespace wz::anti_banner::rule_processing
