#include "facade_desktop/anti_phishing/http/common/analysis_result.h"

#include "internal/helpers/enum_tools/enum_converter.h"
#include "internal/oxa/exception.h"

namespace wz::anti_phishing {
namespace {

using anti_phishing_facade::DetectSource;

const char* SourceName(DetectSource source) noexcept
{
    switch (source) {
    case DetectSource::None:
        return "Undefined";
    case DetectSource::Database:
        return "Database";
    case DetectSource::Heuristic:
        return "Heuristic";
    case DetectSource::Cloud:
        return "Cloud";
    }
    return nullptr;
}

} // namespace

AnalysisResult MakeDetectedResult(DetectSource source, const oxa::string16_t& attackTargetUrl, std::uint8_t approved)
{
    AnalysisResult result;
    result.phishingDetected = 1;
    result.detectSource = source;
    result.isApproved = approved;
    result.attackTargetUrl = attackTargetUrl;
    return result;
}

AnalysisResult CreateAnalysisResult(const IInterceptingVerdictApprover& approver, ITemporaryWhiteUrls& whiteList,
                                    const oxa::string8_t& url, const anti_phishing_facade::Verdict& verdict)
{
    if (const auto record = approver.LastApproval()) {
        return MakeDetectedResult(record->request.source, record->request.attackTargetUrl, record->approved);
    }
    TemporaryWhiteUrlEntry entry;
    const oxa::result_t listed = whiteList.Contains(url, &entry);
    if (listed == oxa::result::Ok) {
        // The user chose to open the page earlier: a detection, refused.
        return MakeDetectedResult(entry.detectSource, entry.attackTargetUrl, 0);
    }
    oxa::Check(listed == oxa::result::NotFound);
    if (verdict.detected != 0) {
        // The analyzers approve a detection whose approval failed without leaving a record.
        return MakeDetectedResult(verdict.source, {}, 1);
    }
    AnalysisResult result;
    result.detectSource = verdict.source;
    return result;
}

bool IsBlocked(const AnalysisResult& result) noexcept
{
    return result.phishingDetected != 0 && result.isApproved != 0;
}

wz::http::ResponseTemplateSource ToMarkerSource(DetectSource source)
{
    using wz::http::ResponseTemplateSource;
    static const wz::helpers::EnumConverter<DetectSource, ResponseTemplateSource> Sources{
        {DetectSource::Database, ResponseTemplateSource::Database},
        {DetectSource::Cloud, ResponseTemplateSource::Cloud},
        {DetectSource::Heuristic, ResponseTemplateSource::Heuristic}};
    return Sources.Convert(source);
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, DetectSourceText text) noexcept
{
    if (const char* const name = SourceName(text.source); name != nullptr) {
        return record << name;
    }
    return record << "Unknown source (" << static_cast<std::uint8_t>(text.source) << ")";
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, AnalysisResultText text) noexcept
{
    const char* const source = SourceName(text.result.detectSource);
    return record << "phishingDetected: " << text.result.phishingDetected
                  << ", detectSource: " << (source == nullptr ? "" : source)
                  << ", isApproved: " << text.result.isApproved << ", attackTargetUrl: " << text.result.attackTargetUrl
                  << ", isSilentVerdict: " << text.result.isSilentVerdict;
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, FilterVerdictText text) noexcept
{
    if (text.verdict.detected == 0) {
        return record << "{clear}";
    }
    return record << "{phishing by " << DetectSourceText{text.verdict.source} << "}";
}

} // namespace wz::anti_phishing
