// The host's answers on the language of a client process: the image-path service knows a process
// by its unique ID in the process table (the path of its executable is the record's
// imageFileName; an unknown process is 0x8000004C), and the culture service gives the culture of
// an executable from a table of image paths, matched exactly; for a path the table does not hold
// it leaves the caller's record as it is and answers 0. Immutable; any thread.
#pragma once

#include "app_ctrl/process_culture.h"
#include "host/process_monitor.h"
#include "oxa/objptr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace wz::host {

struct CultureRecord
{
    std::uint32_t culture = 0;
    // UTF-8, the host's own texts.
    std::string locale;
    std::string uiLocale;

    friend bool operator==(const CultureRecord&, const CultureRecord&) = default;
};

// UTF-8 image path -> its culture.
using CultureTable = std::map<std::string, CultureRecord>;

oxa::objptr_t<app_ctrl::IProcessInfoProvider> CreateProcessInfoProvider(std::shared_ptr<const ProcessTable> processes);

oxa::objptr_t<app_ctrl::ICultureProvider> CreateCultureProvider(CultureTable cultures);

} // namespace wz::host
