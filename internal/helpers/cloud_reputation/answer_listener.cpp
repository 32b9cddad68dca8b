#include "internal/helpers/cloud_reputation/answer_listener.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/tracer.h"

#include <mutex>
#include <utility>

namespace wz::helpers::cloud_reputation {
namespace {

namespace reputation = url_reputation::reputation;
using oxa::platform::WaitResult;

// A wait that failed with this code ran out of time.
constexpr oxa::result_t WaitTimedOutCode = 1;

// The answer's text, as the feature writes it.
struct AnswerText
{
    const AnswerReading& reading;
    const reputation::Response& answer;
};

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, AnswerText text) noexcept
{
    if (text.reading.describe != nullptr) {
        text.reading.describe(record, text.answer);
    }
    return record;
}

} // namespace

AnswerListener::AnswerListener(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void AnswerListener::Initialize(const AnswerReading& reading, oxa::objptr_t<wz::http::IHttpMissedDetect> missedDetect,
                                oxa::string8_t url)
{
    m_reading = reading;
    m_missedDetect = std::move(missedDetect);
    m_url = std::move(url);
    oxa::CheckResult(m_event.Create());
}

oxa::result_t AnswerListener::OnResponseReceived(const reputation::Response& answer) noexcept
{
    ThreatVerdict verdict = ThreatVerdict::Undefined;
    const oxa::result_t converted = oxa::AtBoundary(Tracer(), [&] {
        oxa::tracer::Trace(Tracer(), m_reading.answerTraceLevel, "Request for URL ", m_url,
                           " has been processed, response - ", AnswerText{m_reading, answer});
        verdict = AnswerToVerdict(answer, m_reading.threat);
    });
    // The owner must not wait for an end that has come, even one it cannot read.
    End(verdict);
    return converted;
}

oxa::result_t
AnswerListener::OnBatchResponseReceived(const oxa::types::vector_t<reputation::Response>& /*answers*/) noexcept
{
    return oxa::result::NotImplemented;
}

oxa::result_t AnswerListener::OnRequestCancelled() noexcept
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning, "Request processing for URL ", m_url,
                       " has been cancelled");
    End(ThreatVerdict::Undefined);
    return oxa::result::Ok;
}

oxa::result_t AnswerListener::OnRequestFailed(oxa::result_t code) noexcept
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "Request processing for URL ", m_url,
                       " has failed, error code - ", code);
    End(ThreatVerdict::Undefined);
    return oxa::result::Ok;
}

oxa::result_t AnswerListener::Wait(std::uint32_t timeoutMs, ThreatVerdict& verdict)
{
    const auto outcome = m_event.Wait(timeoutMs);
    switch (outcome.result) {
    case WaitResult::Signalled:
        break;
    case WaitResult::TimedOut:
        return url_reputation::TimedOut;
    case WaitResult::Abandoned:
        return oxa::result::WaitAbandoned;
    case WaitResult::Failed:
        if (oxa::Failed(outcome.error) || outcome.error == WaitTimedOutCode) {
            return outcome.error;
        }
        break;
    }
    verdict = Take();
    return oxa::result::Ok;
}

ThreatVerdict AnswerListener::Take()
{
    const std::lock_guard lock(m_lock);
    if (m_verdict == ThreatVerdict::Threat) {
        m_reportLate.store(false);
    }
    return m_verdict;
}

void AnswerListener::DropLateDetection() noexcept
{
    m_reportLate.store(false);
}

void AnswerListener::FinalRelease() noexcept
{
    if (!m_missedDetect || !m_reportLate.load() || Stored() != ThreatVerdict::Threat) {
        return;
    }
    const oxa::result_t sent = m_missedDetect->SendBlockEvent();
    if (oxa::Failed(sent)) {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Error, "Missed detection for URL ", m_url,
                           " has not been sent, error code - ", oxa::tracer::Code{sent});
    }
}

void AnswerListener::End(ThreatVerdict verdict) noexcept
{
    const std::lock_guard lock(m_lock);
    m_verdict = verdict;
    // A failed set leaves the owner to its time-out, which is all that could be done about it.
    static_cast<void>(m_event.Set());
}

ThreatVerdict AnswerListener::Stored()
{
    const std::lock_guard lock(m_lock);
    return m_verdict;
}

oxa::objptr_t<AnswerListenerObject> CreateAnswerListener(oxa::IServiceLocator* locator, const AnswerReading& reading,
                                                         oxa::objptr_t<wz::http::IHttpMissedDetect> missedDetect,
                                                         oxa::string8_t url)
{
    return oxa::MakeLocatorObject<AnswerListenerObject, AnswerListener>(locator, reading, std::move(missedDetect),
                                                                        std::move(url));
}

} // namespace wz::helpers::cloud_reputation
