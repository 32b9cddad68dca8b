// Detections that arrive after the pipeline delivered the page. A feature asks the dispatcher
// factory, which the host publishes, for one dispatcher per late detection; the dispatcher asks the
// browser's content blocker to block the page, and when the browser does not, it tells the
// feature's sink. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::http {

inline constexpr oxa::clsid_t MissedHttpDetectDispatcherFactoryClassId = 0xFE7FA57F;

// Implemented by the features.
struct IHttpNotBlockedDetect : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xD339499C;

    // Slot 3: the page of `url` stays shown in the process `processId`.
    virtual oxa::result_t OnNotBlockedDetect(const oxa::string16_t& url, std::uint32_t processId) noexcept = 0;
};

struct IHttpMissedDetect : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x483339B8;

    // Slot 3: sends one block request for the detection.
    virtual oxa::result_t SendBlockEvent() noexcept = 0;
};

struct IHttpMissedDetectDispatcherFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB6ABD21C;

    // Slot 3: a dispatcher for `url` in the process `processId` that reports to `sink`. `*dispatcher`
    // must be null.
    virtual oxa::result_t CreateDispatcher(const oxa::string16_t& url, std::uint32_t processId,
                                           IHttpNotBlockedDetect* sink, IHttpMissedDetect** dispatcher) noexcept = 0;
};

struct IMissedHttpDetectDispatcherFactoryConstruct : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x6EC19ECA;

    // Slot 3: true uses the host's content blocker, false one that never blocks and says so.
    virtual oxa::result_t Construct(const bool* useRealBlocker) noexcept = 0;
};

} // namespace wz::http
