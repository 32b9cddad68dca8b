// The harmful-site block page: the categories that make the site harmful. See
// wz/response_provider/response_provider.h.
#pragma once

#include "app_ctrl/process_culture.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/parental_control/block_page.h"

namespace wz::harmful {

struct IResponseProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x59914E9A;

    // Slot 3: needs a Categories verdict.
    virtual oxa::result_t GetResponse(const parental_control::web_site_control::BlockPageParameters* request,
                                      oxa::string8_t* page) noexcept = 0;
};

struct IResponseServiceProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x098E90C2;

    virtual oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                                      IResponseProvider** provider) noexcept = 0;
};

} // namespace wz::harmful
