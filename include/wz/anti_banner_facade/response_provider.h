// What a blocked advertising request gets instead of the advertisement: a harmless body of the
// kind the page expects (an empty movie, an empty script, a transparent image). Any thread.
#pragma once

#include "app_ctrl/process_culture.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/anti_banner_facade/verdict.h"

namespace wz::anti_banner_facade {

struct IResponseProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x3621D292;

    // Slot 3: the body and content type for a request to `url`; `verdict` is the caller's and is
    // not read.
    virtual oxa::result_t GetResponse(const oxa::string16_t& url, const Verdict* verdict, oxa::bytes_t* body,
                                      oxa::string8_t* contentType) noexcept = 0;
};

struct IResponseServiceProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x703CDDC0;

    // Slot 3: a new stub provider; the culture is not read.
    virtual oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                                      IResponseProvider** provider) noexcept = 0;
};

} // namespace wz::anti_banner_facade
