// Where internet usage control reports the sessions of a user's internet time. Each call blocks
// until the receiver has handled it; any thread.
#pragma once

#include "oxa/file_time.h"
#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::internet_usage_control {

struct IInternetUsageControlEventsSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x9F9CC926;

    // Slot 3: the session `sessionId`, described by `text`, started at `time`.
    virtual oxa::result_t InternetSessionStarted(const oxa::string16_t& text, const oxa::uuid_t& sessionId,
                                                 oxa::FileTime time) noexcept = 0;
    // Slot 4: the session is about to end at `time`.
    virtual oxa::result_t BeforeInternetSessionEnded(const oxa::string16_t& text, const oxa::uuid_t& sessionId,
                                                     oxa::FileTime time) noexcept = 0;
    // Slot 5: the session ran from `start` to `end`; `value` is passed on as it is.
    virtual oxa::result_t InternetSessionEnded(const oxa::string16_t& text, const oxa::uuid_t& sessionId,
                                               oxa::FileTime start, oxa::FileTime end,
                                               std::uint32_t value) noexcept = 0;
    // Slot 6: the session was blocked at `time`; `value` is passed on as it is.
    virtual oxa::result_t InternetSessionBlocked(const oxa::string16_t& text, const oxa::uuid_t& sessionId,
                                                 oxa::FileTime time, std::uint32_t value) noexcept = 0;
};

} // namespace wz::internet_usage_control
