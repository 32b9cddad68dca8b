// The culture of a client process, which decides the language of the pages it is shown: the host
// tells a process's image path, and the culture of an image. Any thread.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::helpers {

// The host's texts pass through the module unread; the culture value chooses the direction of
// the page (0 and 10 read right to left).
struct ProcessCulture
{
    std::uint32_t culture = 0;
    oxa::string8_t locale;
    oxa::string8_t uiLocale;
};

} // namespace wz::helpers

namespace app_ctrl {

struct IProcessInfoProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xEBDAFBF1;

    // Slot 3: the full path of the process's executable.
    virtual oxa::result_t GetImagePath(IProcess* process, oxa::string16_t* path) noexcept = 0;
};

struct ICultureProvider : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x465EBE3F;

    // Slot 3: fills `culture` for the executable at `imagePath` (UTF-8); what it leaves alone keeps
    // the caller's value.
    virtual oxa::result_t GetCulture(const oxa::string8_t& imagePath,
                                     wz::helpers::ProcessCulture* culture) noexcept = 0;
};

} // namespace app_ctrl
