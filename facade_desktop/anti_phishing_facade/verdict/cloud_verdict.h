// How anti-phishing reads a cloud reputation answer: the rule of every cloud listener of the
// feature and of its cache lookups. Stateless; any thread.
#pragma once

#include "internal/helpers/cloud_reputation/threat_verdict.h"
#include "wz/anti_phishing_facade/verdict.h"
#include "wz/url_reputation/cloud_analyzer.h"

namespace wz::anti_phishing_facade {

// Undefined for an answer without isValid and for the verdict word Undefined, Unknown for
// Unknown, Clean for Good, and for Bad Phishing when phishing is among the threats, else Unknown.
// Another verdict word throws CheckFailedException.
CloudVerdict ReputationToCloudVerdict(const url_reputation::reputation::Response& answer);

// A verdict of the rule that the listeners shared with anti-malware give.
CloudVerdict FromThreatVerdict(helpers::cloud_reputation::ThreatVerdict verdict) noexcept;

} // namespace wz::anti_phishing_facade
