// The internet usage control page: the time limit that blocks the site. See wz/response_provider/response_provider.h.
#pragma once

#include "app_ctrl/process_culture.h"
#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::internet_usage_control {

enum class BlockReason : std::uint32_t
{
    DayLimitExhausted = 1,
    ForbiddenDayPeriod = 2,
    OutagePeriod = 3,
};

struct InternetUsageControlResponseRequest
{
    // The caller's; the page does not read it.
    std::uint32_t callerData = 0;
    BlockReason reason = BlockReason::DayLimitExhausted;
    oxa::string8_t url;
};

struct IResponseProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB2104368;

    // Slot 3: the page for `request`; `page` is not written on failure.
    virtual oxa::result_t GetResponse(const InternetUsageControlResponseRequest* request,
                                      oxa::string8_t* page) noexcept = 0;
};

struct IResponseServiceProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x41E174A2;

    virtual oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                                      IResponseProvider** provider) noexcept = 0;
};

} // namespace wz::internet_usage_control
