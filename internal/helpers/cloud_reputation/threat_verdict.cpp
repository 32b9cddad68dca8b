#include "internal/helpers/cloud_reputation/threat_verdict.h"

#include "internal/oxa/exception.h"

#include <algorithm>

namespace wz::helpers::cloud_reputation {

namespace reputation = url_reputation::reputation;

bool NamesThreat(const reputation::Response& answer, reputation::ThreatType threat)
{
    return std::find(answer.threats.begin(), answer.threats.end(), threat) != answer.threats.end();
}

ThreatVerdict ReputationToVerdict(const reputation::Response& answer, reputation::ThreatType threat)
{
    switch (answer.verdict) {
    case reputation::Verdict::Undefined:
        return ThreatVerdict::Undefined;
    case reputation::Verdict::Unknown:
        return ThreatVerdict::Unknown;
    case reputation::Verdict::Good:
        return ThreatVerdict::Clean;
    case reputation::Verdict::Bad:
        // A URL that is bad for another threat is no concern of the feature that asks.
        return NamesThreat(answer, threat) ? ThreatVerdict::Threat : ThreatVerdict::Unknown;
    }
    throw oxa::CheckFailedException();
}

ThreatVerdict AnswerToVerdict(const reputation::Response& answer, reputation::ThreatType threat)
{
    return answer.isValid ? ReputationToVerdict(answer, threat) : ThreatVerdict::Undefined;
}

} // namespace wz::helpers::cloud_reputation
