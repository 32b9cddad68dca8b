// The online-game protection page: a site that phishes for game accounts. See
// wz/response_provider/response_provider.h.
#pragma once

#include "app_ctrl/process_culture.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/parental_control/block_page.h"

namespace wz::arenix {

struct IResponseProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x4534766D;

    // Slot 3: needs a Categories verdict.
    virtual oxa::result_t GetResponse(const parental_control::web_site_control::BlockPageParameters* request,
                                      oxa::string8_t* page) noexcept = 0;
};

struct IResponseServiceProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xB10DD388;

    virtual oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                                      IResponseProvider** provider) noexcept = 0;
};

} // namespace wz::arenix
