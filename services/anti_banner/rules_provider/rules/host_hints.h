// The host-level pieces of a search context, for callers that parse each URL once and build the
// context from its host: the checker reads the page's host for the page checks and again for the
// request's context. The texts returned view the URL or host they came from.
#pragma once

#include "services/anti_banner/rules_provider/rules/domain_restriction.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"

#include <string_view>

namespace wz::anti_banner::rule_processing {

// The host text of `url` as the framework's parser finds it (empty when it has none); a URL that
// the parser rejects throws oxa::network::UrlSyntaxError.
std::string_view UrlHost(std::string_view url);

// `host` and the text after each of its dots, left to right; none for an empty host.
SearchHints HostHints(std::string_view host);

// IsSameSite on two hosts: `requestHost` is the one whose common suffix the public-suffix
// service is asked about.
bool IsSameSiteHost(IDomainPublicSuffix& publicSuffix, std::string_view requestHost, std::string_view pageHost);

} // namespace wz::anti_banner::rule_processing
