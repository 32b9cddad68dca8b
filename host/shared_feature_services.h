// What a host offers of the module before any feature: the statistics client (class 0xE331AC71,
// over the data folder's storage/ and its zone file), which sends every feature's records and
// asks the cloud; the response provider (class 0x943455B2, over the data folder's templates),
// published under the service interface of each feature that makes its pages with it:
// anti-malware's, anti-phishing's, the harmful-site monitor's, the online-game protection's and
// web site control's block pages and anti-banner's stubs; the three typed cloud
// analyzer factories over the statistics client; and the missed-detect dispatcher factory, with
// which the web filters have the browser block a page that they let through too early. The
// locator must serve the host's services that they take; it holds them until it goes. One thread.
//
// The statistics client's storage cycle, through which the host updates its zone list, is handed
// to the caller; it holds the client, so it must go before the module unloads.
#pragma once

#include "host/module.h"
#include "host/service_locator.h"
#include "host/storage_updates.h"
#include "oxa/result.h"

#include <filesystem>
#include <memory>
#include <string>

namespace wz::host {

// On failure `reason` says in one line which step failed and how, `zoneList` is left as it was, and
// what was published before that step stays in the locator.
oxa::result_t OfferSharedFeatureServices(const Module& module, ServiceLocator& locator,
                                         const std::filesystem::path& dataFolder,
                                         std::unique_ptr<StorageUpdates>& zoneList, std::string& reason);

} // namespace wz::host
