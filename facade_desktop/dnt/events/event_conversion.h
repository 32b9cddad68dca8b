// How an engine verdict becomes the tracking-block event that the host's sink and the published
// dispatcher's subscribers get. Stateless; any thread.
#pragma once

#include "oxa/string.h"
#include "wz/dnt/events.h"
#include "wz/dnt_engine/engine.h"

namespace wz::dnt {

// The event of a verdict that involved a tracking service. A result of NotDetected, or a result or
// category that the engine does not define, throws oxa::RuntimeError "Invalid argument".
TrackingBlockEvent MakeTrackingBlockEvent(const wz::dnt_engine::DntVerdict& verdict, const oxa::string16_t& pageUrl,
                                          const oxa::string16_t& requestUrl);

} // namespace wz::dnt
