// The online-game account protection: blocks pages that the cloud puts in category 130, phishing
// for the accounts of an online-game service, with its own block page. It decodes every TLS
// connection so that the pages reach the HTTP filters. A user who follows the block page's link
// frees that URL for as long as the session lives.
//
// The host creates the monitor by its class ID and holds one session; the session holds the
// filters in the pipeline, and releasing it removes them. Any thread.
#pragma once

#include "oxa/object.h"

namespace wz::arenix {

inline constexpr oxa::clsid_t MonitorClassId = 0x4F93EC1B;

// Holds the protection's filters; no operations of its own.
struct IMonitorSession : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x45998F30;
};

struct IMonitor : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x0E5B23A8;

    // Slot 3: registers a new set of filters, independent of the other sessions.
    virtual oxa::result_t CreateSession(IMonitorSession** session) noexcept = 0;
};

} // namespace wz::arenix
