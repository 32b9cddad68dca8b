/*
 * Looks a URL up in the database component in three steps: normalize, ask, trace. A failure code
 * from the component becomes an exception, so a returned verdict means that the lookup succeeded.
 */
#include "facade_desktop/anti_phishing_facade/database/deterministic_analyzer_wrapper.h"

#include "facade_desktop/anti_phishing_facade/verdict/verdict_text.h"
#include "internal/helpers/url/url_normalization.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <utility>

namespace wz::anti_phishing_facade {
namespace {

// The normalizer's mode for URLs that are looked up.
constexpr std::uint32_t LookupMode = 2;

} // namespace

DeterministicAnalyzerWrapper::DeterministicAnalyzerWrapper(
    oxa::objptr_t<oxa::ITracer> tracer, oxa::objptr_t<anti_phishing::deterministic::IPlainUrlAnalyzer> analyzer,
    oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer)
    : m_tracer(std::move(tracer)), m_analyzer(std::move(analyzer)), m_normalizer(std::move(normalizer))
{
    // The checks look at the members because the parameters have already been moved from.
    oxa::Check(static_cast<bool>(m_tracer));
    oxa::Check(static_cast<bool>(m_analyzer));
    oxa::Check(static_cast<bool>(m_normalizer));
}

MatchingVerdict DeterministicAnalyzerWrapper::Check(const oxa::string8_t& url, DatabaseRecordInfo& record) const
{
    // Gives the answer a defined value even before the component writes to it.
    MatchingVerdict verdict = MatchingVerdict::NotFound;
    const oxa::string8_t normalized = helpers::NormalizeUrl(*m_normalizer, url, LookupMode);
    // A failure throws here, before the trace below. `record` is not cleared first, so a caller
    // that reuses one must look at the verdict before it trusts the record: after a match and then
    // a NotFound, it still holds the first match.
    oxa::CheckResult(m_analyzer->GetVerdictWithRecord(normalized, &verdict, &record));
    oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info, " deterministicAnalyzer: url = ", normalized,
                       ", matchingVerdict = ", MatchingVerdictText{verdict});
    return verdict;
}

std::uint64_t DeterministicAnalyzerWrapper::DatabaseStamp() const
{
    std::uint64_t stamp = 0;
    oxa::CheckResult(m_analyzer->GetDatabaseStamp(&stamp));
    return stamp;
}

} // namespace wz::anti_phishing_facade
