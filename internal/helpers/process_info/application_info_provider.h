// Describes a client process's application by its executable file: the ApplicationInfo record of
// the statistics. Made once per service locator and shared (std::shared_ptr) by its users; its
// services are set in the constructor and only read afterwards, so any thread may use it.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/tracer.h"
#include "webnetstat/application_info.h"

#include <cstdint>

namespace wz::helpers {

class ApplicationInfoProvider
{
public:
    // Takes the tracer (mandatory), the process monitor and the file hash provider of `locator`.
    // Without one of the last two it traces so at level 500 and answers every request with
    // CheckFailedException.
    explicit ApplicationInfoProvider(oxa::IServiceLocator* locator);
    ApplicationInfoProvider(const ApplicationInfoProvider&) = delete;
    ApplicationInfoProvider& operator=(const ApplicationInfoProvider&) = delete;
    ~ApplicationInfoProvider() = default;

    // Fills `info` with the 16-byte hash, the name and the size of the executable of the process
    // `processId`. A failing host call throws CheckResultFailedException with its code, and `info`
    // stays as it was.
    void GetApplicationInfoByProcessId(std::uint32_t processId, webnetstat::ApplicationInfo& info) const;

private:
    oxa::objptr_t<oxa::ITracer> m_tracer;
    oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor;
    oxa::objptr_t<app_ctrl::IFileHashProvider> m_hashProvider;
};

} // namespace wz::helpers
