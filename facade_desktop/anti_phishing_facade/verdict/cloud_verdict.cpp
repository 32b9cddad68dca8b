#include "facade_desktop/anti_phishing_facade/verdict/cloud_verdict.h"

namespace wz::anti_phishing_facade {

namespace cloud_reputation = helpers::cloud_reputation;

CloudVerdict FromThreatVerdict(cloud_reputation::ThreatVerdict verdict) noexcept
{
    using cloud_reputation::ThreatVerdict;
    static_assert(static_cast<int>(CloudVerdict::Undefined) == static_cast<int>(ThreatVerdict::Undefined) &&
                  static_cast<int>(CloudVerdict::Unknown) == static_cast<int>(ThreatVerdict::Unknown) &&
                  static_cast<int>(CloudVerdict::Phishing) == static_cast<int>(ThreatVerdict::Threat) &&
                  static_cast<int>(CloudVerdict::Clean) == static_cast<int>(ThreatVerdict::Clean));
    return static_cast<CloudVerdict>(verdict);
}

CloudVerdict ReputationToCloudVerdict(const url_reputation::reputation::Response& answer)
{
    return FromThreatVerdict(
        cloud_reputation::AnswerToVerdict(answer, url_reputation::reputation::ThreatType::Phishing));
}

} // namespace wz::anti_phishing_facade
