// What every anti-phishing URL analyzer puts in front of the database component: it normalizes the
// URL as the database keeps it, asks the component and traces its answer. One per analyzer; it
// changes nothing once made, so any thread may use it, as far as the component and the normalizer
// allow.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "wz/anti_phishing/deterministic.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <cstdint>

namespace wz::anti_phishing_facade {

class DeterministicAnalyzerWrapper
{
public:
    // Each of the three must be there (CheckFailedException otherwise).
    DeterministicAnalyzerWrapper(oxa::objptr_t<oxa::ITracer> tracer,
                                 oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> analyzer,
                                 oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer);

    // The database's verdict on the normalized `url`, NotFound unless it lists it; `record` gets
    // the matching record when there is one and is left as it was otherwise. A normalizer or a
    // database that fails throws its CheckResultFailedException.
    MatchingVerdict Check(const oxa::string8_t& url, DatabaseRecordInfo& record) const;
    // The FILETIME ticks of the database release; a failure throws CheckResultFailedException.
    std::uint64_t DatabaseStamp() const;

private:
    oxa::objptr_t<oxa::ITracer> m_tracer;
    oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> m_analyzer;
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_normalizer;
};

} // namespace wz::anti_phishing_facade
