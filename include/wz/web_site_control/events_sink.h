// Where web site control reports its final verdicts. Called on the thread that reached the
// verdict; the call blocks until the receiver has handled it.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "wz/web_site_control/service_verdict.h"

namespace wz::web_site_control {

struct FinalVerdictEvent
{
    // The texts whose meaning is the receiver's: one UTF-8, one UTF-16.
    oxa::string8_t text8;
    oxa::string16_t text16;
    ServiceVerdict verdict;
    bool flag = false;
};

struct IWebSiteControlEventsSink : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xDE09D2D4;

    // Slot 3.
    virtual oxa::result_t OnFinalVerdict(const FinalVerdictEvent& event) noexcept = 0;
};

} // namespace wz::web_site_control
