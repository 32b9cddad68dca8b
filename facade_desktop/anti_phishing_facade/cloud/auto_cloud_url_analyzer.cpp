/*
 * Starts one cloud request in the constructor and hands its outcome out as a CloudVerdict, through
 * a bounded wait or a poll. The answer goes to the listener made here and passed to the analyzer
 * at the start; Wait, TakeVerdict and DropLateDetection all forward to that listener, and the
 * request pointer is only held.
 */
#include "facade_desktop/anti_phishing_facade/cloud/auto_cloud_url_analyzer.h"

#include "facade_desktop/anti_phishing_facade/verdict/cloud_verdict.h"
#include "facade_desktop/anti_phishing_facade/verdict/verdict_text.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

#include <utility>

namespace wz::anti_phishing_facade::internal {
namespace {

namespace cloud_reputation = helpers::cloud_reputation;

void DescribeAnswer(oxa::tracer::RecordStream& record, const url_reputation::reputation::Response& answer) noexcept
{
    record << ReputationText{answer};
}

constexpr cloud_reputation::AnswerReading PhishingReading{url_reputation::reputation::ThreatType::Phishing,
                                                          oxa::trace_level::Warning, &DescribeAnswer};

} // namespace

AutoCloudUrlAnalyzer::AutoCloudUrlAnalyzer(oxa::IServiceLocator* locator, const oxa::string8_t& url,
                                           oxa::objptr_t<IPnxUrlAnalyzer> analyzer, std::uint32_t timeoutMs,
                                           oxa::objptr_t<wz::http::IHttpMissedDetect> missedDetect)
    : m_analyzer(std::move(analyzer)),
      m_listener(cloud_reputation::CreateAnswerListener(locator, PhishingReading, std::move(missedDetect), url)),
      m_timeoutMs(timeoutMs)
{
    // Tests the member, since the parameter has been moved from by now.
    oxa::Check(static_cast<bool>(m_analyzer));
    oxa::objptr_t<url_reputation::IAsyncRequest> request;
    const oxa::result_t started = m_analyzer->StartAnalysis(url.c_str(), m_listener.Get(), request.Receive());
    if (oxa::Failed(started)) {
        // A failed start hands out no reference, whatever it left in the pointer.
        request.Detach();
        throw oxa::CheckResultFailedException(started);
    }
    // An answer may come inside StartAnalysis, before this is set; nothing is lost, because it
    // reaches the listener and not the request.
    m_request = std::move(request);
}

oxa::result_t AutoCloudUrlAnalyzer::Wait(CloudVerdict& verdict)
{
    auto waited = cloud_reputation::ThreatVerdict::Undefined;
    const oxa::result_t code = m_listener->Wait(m_timeoutMs, waited);
    // A time-out gives 1, which is not Ok, so the caller's verdict then keeps the value it had.
    // Callers must look at the code before they use the verdict.
    if (code == oxa::result::Ok) {
        verdict = FromThreatVerdict(waited);
    }
    return code;
}

CloudVerdict AutoCloudUrlAnalyzer::TakeVerdict()
{
    return FromThreatVerdict(m_listener->Take());
}

void AutoCloudUrlAnalyzer::DropLateDetection() noexcept
{
    m_listener->DropLateDetection();
}

} // namespace wz::anti_phishing_facade::internal
