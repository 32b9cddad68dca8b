// The adware blocker: stops pages and TLS connections of sites that the cloud puts in category 112.
// A page is blocked through the pipeline without asking anybody; a TLS connection only when the
// host's approver agrees. Every block, and every adware answer that came too late to block, is
// reported to the host and sent to the cloud as a statistic.
//
// The host creates the blocker by its class ID and holds one session per set of callbacks; the
// session holds the blocker's filters in the pipeline, and releasing it removes them. The callbacks
// are called on pipeline threads and, for late answers, on the cloud's thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::adware {

inline constexpr oxa::clsid_t HttpBlockerClassId = 0x339A3270;

struct AdwareSiteInfo
{
    // The host part of the URL; on the TLS side the server name.
    oxa::string8_t host;
    std::uint32_t processId = 0;
};

// The blocker does not look at the results.
struct IHttpBlockerEvents : oxa::IObject
{
    virtual oxa::result_t OnBlocked(const AdwareSiteInfo& site) noexcept = 0;
    // Slot 4: the answer came after the page or connection had gone.
    virtual oxa::result_t OnNotBlocked(const AdwareSiteInfo& site) noexcept = 0;
};

struct IBlockApprover : oxa::IObject
{
    // Slot 3: `approved` comes 0; 1 blocks the connection.
    virtual oxa::result_t ApproveBlock(const AdwareSiteInfo& site, std::uint8_t& approved) noexcept = 0;
};

// Holds the blocker's filters; no operations of its own.
struct IHttpBlockerSession : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x3CEF8E01;
};

struct IHttpBlocker : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x6A025654;

    // Slot 3: both callbacks are mandatory.
    virtual oxa::result_t CreateSession(IHttpBlockerEvents* events, IBlockApprover* approver,
                                        IHttpBlockerSession** session) noexcept = 0;
};

} // namespace wz::adware
