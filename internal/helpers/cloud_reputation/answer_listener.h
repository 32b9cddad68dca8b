// The notifier of one cloud lookup whose owner waits for the answer, or polls it, and of which a
// threat that came too late for the owner is still told to the missed-detection sink. It keeps the
// verdict of the one end of its lookup (the answer, a cancellation or a failure) and sets its
// manual-reset event, so a wait that begins after the end returns at once.
//
// It lives until both its owner and the lookup have let it go. When it goes, a Threat verdict that
// the owner neither took nor dropped calls the sink's SendBlockEvent: of the owner and the
// listener's end, exactly one reports a threat that came in time for one of them.
//
// The end comes on the cloud client's thread, or on the owner's inside the start of the lookup;
// the lock guards the verdict, and the flag of a detection still to report is atomic. The owner
// waits, takes or drops on its own thread, one at a time.
#pragma once

#include "internal/helpers/cloud_reputation/threat_verdict.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/record_stream.h"
#include "internal/platform/event.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/http/missed_http_detect.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <atomic>
#include <cstdint>

namespace wz::helpers::cloud_reputation {

// How a feature reads and traces the answers of its lookups.
struct AnswerReading
{
    url_reputation::reputation::ThreatType threat = url_reputation::reputation::ThreatType::Malware;
    // The level of the trace of an answer; cancellations are traced at 500, failures at 300.
    std::uint32_t answerTraceLevel = oxa::trace_level::Info;
    // Writes the answer's text into its trace, for an answer with or without isValid.
    void (*describe)(oxa::tracer::RecordStream& record,
                     const url_reputation::reputation::Response& answer) noexcept = nullptr;
};

class AnswerListener : public url_reputation::reputation::IResponseNotifier,
                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<url_reputation::reputation::IResponseNotifier>;

    explicit AnswerListener(oxa::IServiceLocator* locator);

    // Once, before the listener is handed to a lookup. `missedDetect` may be null: then nothing is
    // reported. A failure to make the event throws CheckResultFailedException.
    void Initialize(const AnswerReading& reading, oxa::objptr_t<wz::http::IHttpMissedDetect> missedDetect,
                    oxa::string8_t url);

    // An answer that cannot be read ends the lookup as no answer, and answers the failure's code.
    oxa::result_t OnResponseReceived(const url_reputation::reputation::Response& answer) noexcept override;
    // 0x80000043: one URL is asked, one answer comes.
    oxa::result_t OnBatchResponseReceived(
        const oxa::types::vector_t<url_reputation::reputation::Response>& answers) noexcept override;
    oxa::result_t OnRequestCancelled() noexcept override;
    oxa::result_t OnRequestFailed(oxa::result_t code) noexcept override;

    // Waits up to `timeoutMs` for the end: 0 with its `verdict`, of which a Threat is then taken
    // over; 1 when the time ran out first; 0x80010106 when the system gave the wait up; the code of
    // a wait that failed.
    oxa::result_t Wait(std::uint32_t timeoutMs, ThreatVerdict& verdict);
    // The verdict so far, without waiting: Undefined until the end has come. A Threat is taken over.
    ThreatVerdict Take();
    // Whatever comes, nothing is reported: the owner decided by other means.
    void DropLateDetection() noexcept;

    void FinalRelease() noexcept;

private:
    void End(ThreatVerdict verdict) noexcept;
    ThreatVerdict Stored();

    oxa::platform::ManualResetEvent m_event;
    oxa::platform::RecursiveLock m_lock;
    ThreatVerdict m_verdict = ThreatVerdict::Undefined;
    // Cleared by the owner that takes a threat, or drops it, before the listener goes.
    std::atomic<bool> m_reportLate{true};
    AnswerReading m_reading;
    oxa::objptr_t<wz::http::IHttpMissedDetect> m_missedDetect;
    oxa::string8_t m_url;
};

using AnswerListenerObject = oxa::Object<AnswerListener, oxa::LocatorObjectFactory>;

// A new listener for the lookup of `url`, from the host allocator of `locator`; a failure throws
// CheckResultFailedException.
oxa::objptr_t<AnswerListenerObject> CreateAnswerListener(oxa::IServiceLocator* locator, const AnswerReading& reading,
                                                         oxa::objptr_t<wz::http::IHttpMissedDetect> missedDetect,
                                                         oxa::string8_t url);

} // namespace wz::helpers::cloud_reputation
