/*
 * Turns what becomes of one response session into calls on the host's sink, and keeps an atomic
 * state that tells whether anything was reported. Each reporting method stores its state first and
 * calls the sink afterwards; the destructor reads the state and sends a clean verdict if it still
 * says that nothing was reported. The state does not hold back later reports: an outcome followed
 * by a late detection reaches the sink as two events. Initialize has to come before any report,
 * since the process is dereferenced untested.
 */
#include "facade_desktop/anti_phishing/http/late_detection/filter_events_dispatcher.h"

#include "drovan/detection.h"
#include "internal/helpers/drovan/drovan_message_sender.h"
#include "internal/helpers/drovan/drovan_strings.h"
#include "internal/helpers/process_info/process_wrappers.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace wz::anti_phishing {
namespace {

using anti_phishing_facade::DetectSource;

constexpr std::uint32_t LateDetectionMessageClass = 0x57701BA6;
constexpr std::uint32_t LateDetectionMessageId = 0;

// What the session has reported so far.
enum class ReportState : std::uint32_t
{
    // The destructor tells NothingReported from the other two values and makes no difference
    // between those.
    OutcomePublished = 0,
    // A detection that neither the filter nor the browser could block.
    NotBlockedReported = 1,
    NothingReported = 2,
};

class FilterEventsDispatcher : public IFilterEventsDispatcher,
                               public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                               oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IFilterEventsDispatcher>;

    explicit FilterEventsDispatcher(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // A session that ended with no report at all was clean as far as anyone knows.
    ~FilterEventsDispatcher()
    {
        // An object whose Initialize never ran also leaves here, as its sink is still null, so the
        // process pointer is not touched.
        if (m_state.load() != ReportState::NothingReported || !m_sink) {
            return;
        }
        // Asking for the process ID can throw, and an exception leaving a destructor ends the
        // program. The boundary catches it, and its code is dropped because nobody is left to
        // receive it.
        static_cast<void>(oxa::AtBoundary(
            Tracer(), [&] { ReportFinalVerdict({m_url, UniqueProcessId(), 0, DetectSource::None, {}}); }));
    }

    void Initialize(oxa::string16_t url, oxa::objptr_t<app_ctrl::IProcess> process,
                    oxa::objptr_t<IHttpFilterEventsSink> sink) noexcept
    {
        m_url = std::move(url);
        m_process = std::move(process);
        m_sink = std::move(sink);
    }

    void PublishAnalysisResult(const AnalysisResult& result) override
    {
        // Stored before the sink is tested and before the process ID is asked for, so an outcome
        // whose report throws still counts and the destructor does not add a clean verdict to it.
        m_state.exchange(ReportState::OutcomePublished);
        if (!m_sink) {
            return;
        }
        // Asked for after the sink test, so a session without a sink cannot fail here. If it
        // throws, none of the three reports below is made.
        const std::uint64_t uniqueProcessId = UniqueProcessId();
        if (result.phishingDetected == 0) {
            // A clean verdict keeps the result's source but passes an empty attack target,
            // whatever the result holds.
            ReportFinalVerdict({m_url, uniqueProcessId, 0, result.detectSource, {}});
        } else if (result.isApproved != 0) {
            // Approved means that the block stands: detected 1 with approved 1 comes here, while
            // detected 1 with approved 0 goes to the final verdict below.
            const FilterDetectionEvent event{m_url, uniqueProcessId, result.detectSource, result.attackTargetUrl};
            static_cast<void>(m_sink->OnApprovedDetection(&event));
        } else {
            // The user refused the block, yet the verdict carries 1, which lets the sink tell this
            // page from a clean one.
            ReportFinalVerdict({m_url, uniqueProcessId, 1, result.detectSource, result.attackTargetUrl});
        }
    }

    void ReportNotBlocked(const AnalysisResult& result) override
    {
        // As with an outcome, the state changes even without a sink or when the process ID cannot
        // be had.
        m_state.exchange(ReportState::NotBlockedReported);
        if (m_sink) {
            const FilterDetectionEvent event{m_url, UniqueProcessId(), result.detectSource, result.attackTargetUrl};
            static_cast<void>(m_sink->OnNotBlockedDetection(&event));
        }
    }

    // The older framework hears of it whatever the send answers; only a messaging service that
    // cannot be had ends the report there.
    oxa::result_t OnNotBlockedDetect(const oxa::string16_t& url, std::uint32_t processId) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            // Comes before the send, so when the messaging service is missing and the lambda ends
            // early, the destructor still does not call the session clean.
            m_state.exchange(ReportState::NotBlockedReported);
            ::drovan::cAPhishExLateDetection detection;
            detection.SetLateDetectionWords();
            // The message takes the URL and process ID that the caller passed; the sink's event
            // further down uses the session's own URL and the unique process ID instead.
            detection.url = wz::helpers::drovan::ToDrovanString(url);
            detection.processId = processId;
            const ::drovan::error_t sent = wz::helpers::drovan::SendDrovanMessage(Locator(), LateDetectionMessageClass,
                                                                                  LateDetectionMessageId, detection);
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Send cAPhishExLateDetection result: ", sent);
            if (m_sink) {
                // No analysis result is at hand on this path, so the source is fixed as Cloud and
                // the attack target stays empty.
                const FilterDetectionEvent event{m_url, UniqueProcessId(), DetectSource::Cloud, {}};
                static_cast<void>(m_sink->OnNotBlockedDetection(&event));
            }
        });
    }

private:
    std::uint64_t UniqueProcessId() const
    {
        return wz::helpers::GetUniqueProcessId(*m_process);
    }

    void ReportFinalVerdict(const FilterVerdictEvent& event) const
    {
        // Does not test the sink: callers have to do so first, as the destructor and
        // PublishAnalysisResult do. The sink's answer is ignored, so a failing sink does not
        // disturb the filter.
        static_cast<void>(m_sink->OnFinalVerdict(&event));
    }

    oxa::string16_t m_url;
    oxa::objptr_t<app_ctrl::IProcess> m_process;
    // May be null.
    oxa::objptr_t<IHttpFilterEventsSink> m_sink;
    // Atomic because reports may come from several threads. The last store wins, which is enough
    // for a destructor that just asks whether the first value is still there.
    std::atomic<ReportState> m_state{ReportState::NothingReported};
};

} // namespace

oxa::objptr_t<IFilterEventsDispatcher> CreateFilterEventsDispatcher(oxa::IServiceLocator* locator,
                                                                    const oxa::string16_t& url,
                                                                    oxa::objptr_t<app_ctrl::IProcess> process,
                                                                    IHttpFilterEventsSink* sink)
{
    // The process is required because reports ask it for its ID; a null sink is accepted.
    oxa::Check(static_cast<bool>(process));
    return oxa::MakeLocatorObject<IFilterEventsDispatcher, FilterEventsDispatcher>(
        locator, url, std::move(process), oxa::objptr_t<IHttpFilterEventsSink>(sink));
}

} // namespace wz::anti_phishing
