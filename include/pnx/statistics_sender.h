// The host's sender of cloud statistics: it decides per packet type whether packets are wanted,
// and sends them. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/serialization.h"

namespace pnx {

// Sends packets of one type.
struct IStatistic : oxa::IObject
{
    virtual oxa::result_t Reserved3() noexcept = 0;
    // Slot 4: sends the packet; the sender copies what it keeps beyond the call. A failure means
    // it was not sent.
    virtual oxa::result_t Send(const oxa::SerObjView* packet) noexcept = 0;
};

// An answer of GetStatistic: packets of this type are not wanted; nothing is to be sent.
inline constexpr oxa::result_t NotWanted = 1;

struct IStatisticsSender : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xF0605C1A;

    // Slot 3: the statistic for the key [begin, end), "0x" and the packet type ID in lower-case
    // hexadecimal without leading zeros. 0 with `statistic` set (one reference for the caller) when
    // packets of the type are wanted, NotWanted when not; any other answer sends nothing either.
    virtual oxa::result_t GetStatistic(const char16_t* begin, const char16_t* end, IStatistic** statistic) noexcept = 0;
};

} // namespace pnx
