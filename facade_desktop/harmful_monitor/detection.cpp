#include "facade_desktop/harmful_monitor/detection.h"

#include "internal/helpers/process_info/process_wrappers.h"
#include "internal/helpers/url/url_normalization.h"
#include "internal/oxa/convert_utf.h"

#include <cstdint>

namespace wz::harmful {
namespace {

// The host's canonical form of a URL.
constexpr std::uint32_t CanonicalUrlForm = 2;

} // namespace

DetectionInfo MakeDetectionInfo(app_core::IUrlTextNormalizer& normalizer, app_ctrl::IProcessMonitor& processes,
                                const web_site_control::ResponseInfo& response)
{
    DetectionInfo detection;
    detection.url = helpers::text::ToUtf16(helpers::NormalizeUrl(normalizer, response.url, CanonicalUrlForm));
    const auto process = helpers::GetProcessByPid(&processes, static_cast<std::uint32_t>(response.processId));
    detection.uniqueProcessId = helpers::GetUniqueProcessId(*process);
    return detection;
}

} // namespace wz::harmful
