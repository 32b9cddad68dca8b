// What a host does to protect its user from phishing with the module.
//
// AntiPhishingServices offers the module's anti-phishing stack as a host does: through the
// module's factories it creates, configures and publishes the temporary white list, the statistics
// counters, the detection events dispatcher, the facade settings, the database component (with a
// locator of its own that serves the host's anti-phishing URL database), the heuristic component
// (over the engine module and its database in the data folder's storage), the plain and the
// session facade, the suspicious-domain TLS filter and the stable facade factory, then makes the
// monitor and a monitor session with the host's approver and filter-events sink, which registers
// the anti-phishing request, response and TLS filters with the host's pipeline until the session
// goes. The locator must serve the host's services that those components take: the cloud
// analyzer factories, the missed-detect dispatcher factory, the statistics client and the response
// provider that the features share (shared_feature_services.h), the storage services and module
// loaders of the heuristic component and the suspicious-domain database among them. One thread
// drives the offering.
#pragma once

#include "host/host_config.h"
#include "host/module.h"
#include "host/service_locator.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "wz/anti_phishing/monitor.h"

#include <filesystem>
#include <memory>
#include <string>

namespace wz::host {

// What the anti-phishing stack takes from the host besides its locator.
struct AntiPhishingHostParts
{
    AntiPhishingConfig settings;
    // Serves the host's anti-phishing URL database, and the rest of the host's services.
    ServiceLocator* databaseLocator = nullptr;
    // The engine module, loaded from this file.
    std::filesystem::path engineModule;
    wz::anti_phishing::IHostVerdictApprover* verdictApprover = nullptr;
    // May be null.
    wz::anti_phishing::IHttpFilterEventsSink* filterEvents = nullptr;
};

// The storage component that holds the heuristic engine's database, and the database's file in it.
inline constexpr const char16_t* HeuristicComponentName = u"heuristic";
inline constexpr const char16_t* HeuristicDatabaseFileName = u"heuristics.txt";

class AntiPhishingServices
{
public:
    // On failure `services` is left as it was and `reason` says in one line which step failed and
    // how; the components published before that step stay in the locator, which holds them until
    // it goes, and no filter stays registered.
    static oxa::result_t Offer(const Module& module, ServiceLocator& locator, const AntiPhishingHostParts& host,
                               std::unique_ptr<AntiPhishingServices>& services, std::string& reason);

    wz::anti_phishing::IMonitorSession* Session() const noexcept
    {
        return m_session.Get();
    }

private:
    AntiPhishingServices(oxa::objptr_t<wz::anti_phishing::IMonitor> monitor,
                         oxa::objptr_t<wz::anti_phishing::IMonitorSession> session);

    oxa::objptr_t<wz::anti_phishing::IMonitor> m_monitor;
    oxa::objptr_t<wz::anti_phishing::IMonitorSession> m_session;
};

} // namespace wz::host
