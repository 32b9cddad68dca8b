// How the adware blocker reads a category answer for one page or TLS server: category 112 makes
// it adware. An answer that comes in time gives a final Deny without categories, or a final allow;
// an adware answer that came too late is reported to the host and the cloud as not blocked.
#pragma once

#include "facade_desktop/adware_http_blocker/blocker_services.h"
#include "internal/helpers/web_site_control/cloud_response_notifier.h"

#include <cstdint>
#include <memory>

namespace wz::adware {

inline constexpr std::uint32_t AdwareCategory = 112;

// The rule of the notifier of `site`.
std::unique_ptr<wz::helpers::web_site_control::ICategoryRule> CreateAdwareRule(BlockerServices services,
                                                                               BlockedSite site);

} // namespace wz::adware
