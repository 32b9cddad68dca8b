// What a cloud reputation answer says about the one threat that a feature looks for: the rule
// that anti-malware reads for malware and anti-phishing for phishing. Each feature's own cloud
// verdict has these values under its own names. Stateless; any thread.
#pragma once

#include "wz/url_reputation/cloud_analyzer.h"

#include <cstdint>

namespace wz::helpers::cloud_reputation {

enum class ThreatVerdict : std::uint8_t
{
    // No usable answer: none, none yet, or the lookup failed, was cancelled or ran out of time.
    Undefined = 0,
    // The cloud knows nothing, or knows the URL as bad for another threat.
    Unknown = 1,
    // Bad, for the threat looked for.
    Threat = 2,
    Clean = 3,
};

bool NamesThreat(const url_reputation::reputation::Response& answer, url_reputation::reputation::ThreatType threat);

// The verdict of an answer whose isValid is set: Undefined, Unknown, Clean for Good, and for Bad
// Threat when `threat` is among the threats, else Unknown. A verdict word outside the enumeration
// throws CheckFailedException.
ThreatVerdict ReputationToVerdict(const url_reputation::reputation::Response& answer,
                                  url_reputation::reputation::ThreatType threat);

// The same for any answer: one without isValid is Undefined.
ThreatVerdict AnswerToVerdict(const url_reputation::reputation::Response& answer,
                              url_reputation::reputation::ThreatType threat);

} // namespace wz::helpers::cloud_reputation
