#include "facade_desktop/anti_phishing/stable_facade/plain_url_analyzer.h"

#include "internal/helpers/enum_tools/enum_converter.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <utility>

namespace wz::anti_phishing::stable_facade {
namespace {

using anti_phishing_facade::DetectSource;

VerdictSource StableSourceOf(DetectSource source)
{
    static const helpers::EnumConverter<DetectSource, VerdictSource> Sources{
        {DetectSource::Database, VerdictSource::Database},
        {DetectSource::Cloud, VerdictSource::Cloud},
    };
    return Sources.Convert(source);
}

UrlVerdict StableVerdictOf(const anti_phishing_facade::Verdict& verdict) noexcept
{
    if (verdict.detected != 0) {
        return UrlVerdict::Phishing;
    }
    return verdict.source == DetectSource::None ? UrlVerdict::NoVerdict : UrlVerdict::Clean;
}

} // namespace

PlainUrlAnalyzer::PlainUrlAnalyzer(oxa::IServiceLocator* locator,
                                   oxa::objptr_t<anti_phishing_facade::IPlainUrlAnalyzer> analyzer)
    : ObjectRootEx(locator), m_analyzer(std::move(analyzer))
{
    oxa::Check(static_cast<bool>(m_analyzer));
}

oxa::result_t PlainUrlAnalyzer::GetVerdict(const char* url, UrlAnalysisResult* result) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(url != nullptr);
        oxa::Check(result != nullptr);
        anti_phishing_facade::Verdict verdict;
        anti_phishing_facade::VerdictDetails details;
        oxa::CheckResult(m_analyzer->GetVerdictWithDetails(url, &verdict, &details));

        UrlAnalysisResult analysed;
        analysed.verdict = StableVerdictOf(verdict);
        // A page that the engine judged and the user then let through comes back from the white
        // list with the engine's source: the verdict stands, its source has no stable name.
        if (verdict.source != DetectSource::None && verdict.source != DetectSource::Heuristic) {
            analysed.source.emplace(StableSourceOf(verdict.source));
        }
        if (details.databaseRecord.has_value()) {
            const anti_phishing_facade::DatabaseRecordInfo& record = details.databaseRecord.value;
            analysed.detail.emplace({record.dbRecordId, record.dbStamp, false});
        }
        *result = analysed;
    });
}

} // namespace wz::anti_phishing::stable_facade
