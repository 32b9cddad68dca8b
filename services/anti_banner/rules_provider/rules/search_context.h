// The page facts of one lookup: where the page is (its search hints) and whether the request
// leaves the page's site.
#pragma once

#include "services/anti_banner/rules_provider/rules/domain_restriction.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"

#include <string_view>

namespace wz::anti_banner::rule_processing {

struct SearchContext
{
    SearchHints hints;
    bool isThirdParty = false;
};

// The hints of the host of `url`: none for a URL without a host. A URL that the framework's
// parser rejects throws oxa::network::UrlSyntaxError. The hints view `url`.
SearchHints BuildSearchHints(std::string_view url);

// The page's hints and whether the request goes to another site, when the page has a host;
// otherwise the request's own hints, as a same-site request. The hints view the URL they came from.
SearchContext BuildSearchContext(IDomainPublicSuffix& publicSuffix, std::string_view requestUrl,
                                 std::string_view pageUrl);

// Whether both hosts belong to one site: they share at least two whole labels and what they share
// is no public suffix. A failing public-suffix call throws oxa::CheckResultFailedException.
bool IsSameSite(IDomainPublicSuffix& publicSuffix, std::string_view requestUrl, std::string_view pageUrl);

} // namespace wz::anti_banner::rule_processing
