// The harmful-site monitor: blocks pages that the cloud puts in the harmful categories (113 adware,
// 114 other harmful sites, each when its setting is on) with the harmful block page, after the
// host's approver agrees. Pages it allows, blocks or misses are reported to the host. A user who
// follows the block page's link frees that URL for as long as the session lives.
//
// The host creates the monitor by its class ID and holds one session per set of callbacks; the
// session holds the monitor's filters in the pipeline, and releasing it removes them. The
// callbacks are called on pipeline threads and, for late answers, on the cloud's thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::harmful {

inline constexpr oxa::clsid_t MonitorClassId = 0x34649BA9;

struct Settings
{
    // Block category 113.
    std::uint8_t blockAdware = 0;
    // Block category 114.
    std::uint8_t blockOther = 0;
};

struct DetectionInfo
{
    // The response URL as the host's URL normalizer gives it.
    oxa::string16_t url;
    // The host's unique ID of the client process.
    std::uint64_t uniqueProcessId = 0;
};

struct AllowInfo
{
    oxa::string16_t url;
    std::uint64_t uniqueProcessId = 0;
    // 1 when the approver was asked and refused the block.
    std::uint8_t declinedByUser = 0;
};

struct IBlockApprover : oxa::IObject
{
    // Slot 3: `approved` comes 0; 1 lets the block happen. Called on the pipeline thread, which
    // waits for the answer.
    virtual oxa::result_t ApproveBlock(const DetectionInfo& detection, std::uint8_t& approved) noexcept = 0;
};

// The monitor does not look at the results.
struct IMonitorEvents : oxa::IObject
{
    virtual oxa::result_t OnAllowed(const AllowInfo& info) noexcept = 0;
    virtual oxa::result_t OnBlocked(const DetectionInfo& detection) noexcept = 0;
    // Slot 5: the answer came after the page had gone; once per blocked category.
    virtual oxa::result_t OnMissedDetection(const DetectionInfo& detection) noexcept = 0;
};

struct MonitorCallbacks
{
    IBlockApprover* approver = nullptr;
    IMonitorEvents* events = nullptr;
};

// Holds the monitor's filters; no operations of its own.
struct IMonitorSession : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x7E104830;
};

struct IMonitor : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x2B4F067F;

    // Slot 3: registers a new set of filters, independent of the other sessions.
    virtual oxa::result_t CreateSession(const MonitorCallbacks& callbacks, const Settings& settings,
                                        IMonitorSession** session) noexcept = 0;
};

} // namespace wz::harmful
