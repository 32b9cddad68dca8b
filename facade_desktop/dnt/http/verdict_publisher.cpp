/*
 * Takes a stage's verdict from the session and passes it on, first to the page's event dispatcher
 * and then, if something was detected, to the cloud report. The event goes out before the client
 * process is looked up, so a failure in that lookup does not cost the page its event.
 */
#include "facade_desktop/dnt/http/verdict_publisher.h"

#include "facade_desktop/dnt/http/tracking_detect_sender.h"
#include "facade_desktop/dnt_facade/verdict_text.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

namespace wz::dnt {

void TakeAndPublishVerdict(wz::dnt_facade::IDntSession& session, const VerdictStage& stage,
                           const FilterFactoryInputs& inputs, oxa::ITracer* tracer)
{
    wz::dnt_facade::DntVerdict verdict;
    oxa::CheckResult(session.GetVerdict(&verdict));
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, stage.traceText, wz::dnt_facade::VerdictText{verdict});

    // Events belong to a page; a request without one is still a tracker for the cloud.
    if (!stage.pageUrl.empty()) {
        inputs.dispatcher->SendEvent(verdict, stage.pageUrl, stage.requestUrl);
    }
    // The event above is sent for this result too; only the cloud report ends here, before
    // clientProcessId is called.
    if (verdict.result == wz::dnt_engine::ProcessingResult::NotDetected) {
        return;
    }
    const TrackingDetection detection{stage.clientProcessId(), stage.referer,
                                      wz::helpers::text::ToUtf8(verdict.trackingServiceInfo.name),
                                      static_cast<std::uint8_t>(verdict.trackingServiceInfo.category)};
    SendTrackingDetect(detection, {inputs.processMonitor.Get(), inputs.supportedProcessRegistry.Get(),
                                   inputs.statisticsSender.Get(), tracer});
}

} // namespace wz::dnt
