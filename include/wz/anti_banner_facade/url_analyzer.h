// What the anti-banner HTTP filter asks of the request analyzer for each request, and what it
// tells the event sink of each verdict. Pipeline threads, several at once.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/anti_banner_facade/verdict.h"

#include <cstdint>

namespace wz::anti_banner_facade {

// One request as the filter read it.
struct RequestInfo
{
    oxa::string16_t url;
    // The "referer" header; empty when the request has none.
    oxa::string8_t referer;
    // The request's own "Content-Type", unchanged.
    oxa::string8_t contentType;
    // The "X-Requested-With" header says "XMLHttpRequest", in any case.
    bool isXmlHttpRequest = false;
};

struct IAntiBannerUrlAnalyzer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x9AB15C2A;

    // Slot 3: 0 with `verdict` set, 1 when there is no verdict, negative on failure. `userId` is
    // the SID of the user who runs the client.
    virtual oxa::result_t AnalyzeUrl(const RequestInfo& request, const oxa::bytes_t& userId,
                                     Verdict* verdict) noexcept = 0;
};

// One verdict, for the event sink.
struct AnalysisEvent
{
    oxa::string16_t url;
    // The page that made the request.
    oxa::string16_t referer;
    Verdict verdict;
    std::uint32_t processId = 0;
};

struct IEventSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x09283E9C;

    // Slot 3: every verdict, blocking or not.
    virtual oxa::result_t OnUrlAnalyzed(const AnalysisEvent& event) noexcept = 0;
};

} // namespace wz::anti_banner_facade
