// The last step of each stage of a Do Not Track exchange: the verdict is taken from the
// exchange's session of the facade, traced, handed to the event dispatcher when the page is
// known, and reported to the cloud when the engine found a tracking service. Stateless; the
// pipeline threads of the exchange.
#pragma once

#include "facade_desktop/dnt/http/filter_factories.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "wz/dnt_facade/dnt_facade.h"

#include <cstdint>
#include <functional>

namespace wz::dnt {

// What a stage knows of its exchange.
struct VerdictStage
{
    // Traced before the verdict: "Session Verdict on request: " or "... on response: ".
    const char* traceText = "";
    const oxa::string16_t& pageUrl;
    const oxa::string16_t& requestUrl;
    const oxa::string8_t& referer;
    // Asked only when a tracking service is to be reported.
    std::function<std::uint32_t()> clientProcessId;
};

// A failure of the session, of reading the client or of the detection report throws; the
// dispatcher's answer is not looked at.
void TakeAndPublishVerdict(wz::dnt_facade::IDntSession& session, const VerdictStage& stage,
                           const FilterFactoryInputs& inputs, oxa::ITracer* tracer);

} // namespace wz::dnt
