#include "internal/helpers/process_info/extract_process_culture.h"

#include "internal/helpers/process_info/process_wrappers.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace wz::helpers {

namespace {

// The culture of a process that the culture service says nothing about: English.
constexpr std::uint32_t DefaultCulture = 8;

} // namespace

ServiceBundle::ServiceBundle(oxa::IServiceLocator* locator)
    : processMonitor(oxa::GetInterface<app_ctrl::IProcessMonitor>(locator)),
      processInfo(oxa::GetInterface<app_ctrl::IProcessInfoProvider>(locator)),
      cultureProvider(oxa::GetInterface<app_ctrl::ICultureProvider>(locator))
{}

ServiceBundle::ServiceBundle(oxa::objptr_t<app_ctrl::IProcessMonitor> monitor,
                             oxa::objptr_t<app_ctrl::IProcessInfoProvider> info,
                             oxa::objptr_t<app_ctrl::ICultureProvider> culture) noexcept
    : processMonitor(std::move(monitor)), processInfo(std::move(info)), cultureProvider(std::move(culture))
{}

ProcessCulture ExtractProcessCulture(std::uint32_t processId, const ServiceBundle& bundle)
{
    const auto process = GetProcessByPid(bundle.processMonitor.Get(), processId);
    oxa::string16_t imagePath;
    oxa::CheckResult(bundle.processInfo->GetImagePath(process.Get(), &imagePath));
    ProcessCulture culture;
    culture.culture = DefaultCulture;
    oxa::CheckResult(bundle.cultureProvider->GetCulture(text::ToUtf8(imagePath), &culture));
    return culture;
}

} // namespace wz::helpers
