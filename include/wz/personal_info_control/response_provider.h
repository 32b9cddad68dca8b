// The personal information control page: a form that would send personal data. See
// wz/response_provider/response_provider.h.
#pragma once

#include "app_ctrl/process_culture.h"
#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::personal_info_control {

struct PersonalInfoControlResponseRequest
{
    // The caller's; the page does not read it.
    std::uint8_t callerData[16] = {};
    oxa::string8_t url;
};

struct IResponseProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x79F0AF4A;

    // Slot 3: the page for `request`; `page` is not written on failure.
    virtual oxa::result_t GetResponse(const PersonalInfoControlResponseRequest* request,
                                      oxa::string8_t* page) noexcept = 0;
};

struct IResponseServiceProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x284E907F;

    virtual oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                                      IResponseProvider** provider) noexcept = 0;
};

} // namespace wz::personal_info_control
