// The culture of a client process, for the language of its block pages, and the three host
// services that every HTTP filter factory takes to find it.
#pragma once

#include "app_ctrl/process_culture.h"
#include "app_ctrl/process_monitor.h"
#include "oxa/object.h"
#include "oxa/objptr.h"

#include <cstdint>

namespace wz::helpers {

struct ServiceBundle
{
    // Takes the three services from `locator`; a missing one throws GetInterfaceException.
    explicit ServiceBundle(oxa::IServiceLocator* locator);
    ServiceBundle(oxa::objptr_t<app_ctrl::IProcessMonitor> monitor, oxa::objptr_t<app_ctrl::IProcessInfoProvider> info,
                  oxa::objptr_t<app_ctrl::ICultureProvider> culture) noexcept;

    oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor;
    oxa::objptr_t<app_ctrl::IProcessInfoProvider> processInfo;
    oxa::objptr_t<app_ctrl::ICultureProvider> cultureProvider;
};

// The culture of the process `processId`: 8 unless the culture service says otherwise. A process
// that the monitor does not know throws as GetProcessByPid does; a failure of either service
// throws CheckResultFailedException with its code.
ProcessCulture ExtractProcessCulture(std::uint32_t processId, const ServiceBundle& bundle);

} // namespace wz::helpers
