// The false-positive link of a web site control block page. Following it reports the blocked URL
// to the feature's IVerdictFeedback and sends the browser on to the URL. Two ways, chosen by the
// filter services: a link filter registered with the host's custom URL registry for each page
// (BuildBlockPageLink), or one session filter per filter factory whose links carry a token
// (RegisterSessionFilter, then BuildTokenLink). The host holds the filters and calls them on its
// own threads; they read only what they were made with.
#pragma once

#include "app_ctrl/process_monitor.h"
#include "facade_desktop/web_site_control_facade/links/encryption_service.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/custom_url_processor.h"
#include "wz/web_site_control/verdict_feedback.h"

#include <cstdint>
#include <memory>

namespace wz::web_site_control {

// The standard string form of the SID of the user who runs `processId`. A null monitor, an
// unknown process or a failing conversion throws.
oxa::string16_t UserIdFromProcessId(std::int32_t processId, app_ctrl::IProcessMonitor* monitor);

// A link whose filter reports (`userId`, `url`, `isStrictProhibitedResource`) to `feedback` (not
// null) each time it is followed. A failure of the registry throws CheckResultFailedException.
oxa::string8_t
BuildBlockPageLink(oxa::IServiceLocator* locator, const oxa::string16_t& userId, const oxa::string8_t& url,
                   traffic_processing::protocollers::http::custom_url_processor::IUrlFilterRegistry& registry,
                   IVerdictFeedback* feedback, std::uint8_t isStrictProhibitedResource);

// A link of `linkMaker` that carries the token of (`url`, `isStrictProhibitedResource`).
oxa::string8_t BuildTokenLink(const oxa::string8_t& url, const EncryptionService& encryption,
                              std::uint8_t isStrictProhibitedResource,
                              traffic_processing::protocollers::http::custom_url_processor::ILinkMaker& linkMaker);

// Registers a new session filter, which decodes tokens with `encryption`, finds the user by the
// client process and reports to `feedback`; without `feedback` it answers every link with
// 0x80000072. The host holds the filter until the returned link maker is released. A failure of
// the host throws CheckResultFailedException.
oxa::objptr_t<traffic_processing::protocollers::http::custom_url_processor::ILinkMaker>
RegisterSessionFilter(oxa::IServiceLocator* locator,
                      traffic_processing::protocollers::http::custom_url_processor::ISessionFilterHost& host,
                      oxa::objptr_t<IVerdictFeedback> feedback, std::shared_ptr<const EncryptionService> encryption);

} // namespace wz::web_site_control
