// The component through which the module's features report to the host's drovan components:
// every event, approval and feedback call on one of its interfaces becomes one drovan message,
// and an approval's answer comes back from the message. The host creates it through the class
// table and publishes it in the service locator. It offers
//   wz::web_site_control::IVerdictFeedback (also as the ID 0), IWebSiteControlEventsSink,
//   wz::internet_usage_control::IInternetUsageControlEventsSink,
//   wz::key_word_control::IKeyWordControlEventsSink,
//   wz::personal_info_control::IPersonalInfoControlEventsSink,
//   wz::file_download_control::IFileDownloadControlEventsSink,
//   wz::anti_malware::IPipelineVerdictApprover, IVerdictFeedback, IAntiMalwareHttpNotBlockedDetect,
//   wz::anti_banner_facade::IAntiBannerVerdictFeedback and
//   wz::application_usage_control::IApplicationUsageControlEventsSink.
// Any number of threads may call it; each call blocks while the host handles its message.
#pragma once

#include "oxa/object.h"

namespace wz {

inline constexpr oxa::clsid_t DrovanAdapterClassId = 0x90A11A59;

} // namespace wz
