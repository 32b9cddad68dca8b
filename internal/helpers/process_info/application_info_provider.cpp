#include "internal/helpers/process_info/application_info_provider.h"

#include "internal/helpers/process_info/process_wrappers.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/result.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace wz::helpers {

namespace {

constexpr std::size_t FileHashSize = 16;

// The executable file of `process`; the image object is released on the way. A host that answers
// success without the image or the file has none.
oxa::objptr_t<app_ctrl::IFile> ExecutableOf(app_ctrl::IProcess& process)
{
    const auto image =
        oxa::RequireObject<app_ctrl::IImage>([&](app_ctrl::IImage** out) { return process.GetImage(out); });
    return oxa::RequireObject<app_ctrl::IFile>([&](app_ctrl::IFile** out) { return image->GetFile(out); });
}

} // namespace

ApplicationInfoProvider::ApplicationInfoProvider(oxa::IServiceLocator* locator)
    : m_tracer(oxa::GetTracer(locator)),
      m_monitor(oxa::TryGetInterface<app_ctrl::IProcessMonitor>(locator)),
      m_hashProvider(oxa::TryGetInterface<app_ctrl::IFileHashProvider>(locator))
{
    if (!m_monitor || !m_hashProvider) {
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Warning,
                           "One or more process monitor services are not available: no application info could be "
                           "provided");
    }
}

void ApplicationInfoProvider::GetApplicationInfoByProcessId(std::uint32_t processId,
                                                            webnetstat::ApplicationInfo& info) const
{
    oxa::Check(m_monitor && m_hashProvider);
    const oxa::objptr_t<app_ctrl::IFile> file = ExecutableOf(*GetProcessByPid(m_monitor.Get(), processId));

    std::uint8_t hash[FileHashSize] = {};
    oxa::CheckResult(m_hashProvider->GetFileHash(file.Get(), &hash));
    webnetstat::ApplicationInfo filled;
    filled.fileHash.append(std::begin(hash), std::end(hash));
    oxa::CheckResult(file->GetName(&filled.fileName));
    oxa::CheckResult(file->GetSize(&filled.fileSize));
    // Moving cannot fail half way: the caller's record is either untouched or filled.
    info = std::move(filled);
}

} // namespace wz::helpers
