/*
 * Decides for each TLS connection whether its traffic is decoded. The factory holds one approver
 * and gives it to every filter it makes; each filter adds its own browser checker. The decision
 * falls in OnClientHello, in a fixed order: the client's browser, then the presence of a server
 * name, then the approver's answer. Decode is chosen only when all three agree, otherwise the
 * connection passes undecoded.
 */
#include "facade_desktop/dnt/ssl/ssl_connection_filter_factory.h"

#include "facade_desktop/dnt/ssl/supported_browser_checker.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/string.h"
#include "traffic_processing/connection.h"

#include <optional>
#include <utility>

namespace wz::dnt {
namespace {

namespace ssl = traffic_processing::protocollers::ssl;
using dnt_facade::IProcessingApprover;

// Lives as long as its connection; the host calls it on one TLS thread at a time.
class SslFilter : public ssl::IConnectionFilter,
                  public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilter>;

    // The filter is usable only after Initialize, which supplies the approver and the checker that
    // OnClientHello dereferences.
    explicit SslFilter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(oxa::objptr_t<IProcessingApprover> approver)
    {
        oxa::Check(approver != nullptr);
        m_approver = std::move(approver);
        // Building the checker fetches host services and throws if one is missing, so the filter's
        // creation fails rather than a later hello.
        m_browsers.emplace(Locator());
    }

    // `action` is written only once the decision stands, so that a failure leaves it as it was.
    oxa::result_t OnClientHello(ssl::ISslConnection* connection, const char* serverName,
                                std::uint32_t* action) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            // Tested first because each successful path below writes through it.
            oxa::Check(action != nullptr);
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                               "SslFilter::OnClientHello. Check server: ", serverName);
            oxa::Check(connection != nullptr);
            http::ClientProcessInfo process;
            oxa::CheckResult(connection->GetClientProcess(&process));
            // The browser test comes before the approver is asked, so the engine is not consulted
            // about clients it cannot handle.
            if (!m_browsers->IsSupportedBrowser(process.processId)) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                                   "Skip traffic from not supported browser. Server: ", serverName);
                *action = static_cast<std::uint32_t>(ssl::FilterAction::Pass);
                // Leaves only the lambda; the call itself succeeds with Pass as its action.
                return;
            }
            // A hello without a server name can come as null as well as "".
            const oxa::string8_t name(serverName);
            // A failing approver throws here, ahead of the assignment, so the failure is not
            // turned into Pass.
            const bool decode = IsDecodingRequired(name);
            *action = static_cast<std::uint32_t>(decode ? ssl::FilterAction::Decode : ssl::FilterAction::Pass);
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "SslFilter::OnClientHello. Server: ", name,
                               ", action: ", decode ? "decode" : "skip");
        });
    }

    oxa::result_t OnServerCertificate(ssl::ISslConnection* /*connection*/, ssl::ISslConnectionInfo* /*info*/,
                                      std::uint32_t* /*action*/) noexcept override
    {
        // The decision is made on the hello alone, so the certificate step is declined and its
        // action left untouched.
        return oxa::result::NotImplemented;
    }

private:
    bool IsDecodingRequired(const oxa::string8_t& name) const
    {
        // Without a name there is nothing to ask the approver about, so the connection stays
        // undecoded.
        if (name.empty()) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Received empty serverName. Decoding skipped.");
            return false;
        }
        bool required = false;
        // A failed call throws instead of counting as "not required"; the initial false is used
        // only if a successful approver leaves the flag alone.
        oxa::CheckResult(m_approver->IsDecodingRequired(name, &required));
        if (!required) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                               "DNT engine doesn't require decoding  for server: ", name);
        }
        return required;
    }

    // Both set once by Initialize.
    oxa::objptr_t<IProcessingApprover> m_approver;
    std::optional<SupportedBrowserChecker> m_browsers;
};

class SslConnectionFilterFactory : public ssl::IConnectionFilterFactory,
                                   public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                   oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilterFactory>;

    explicit SslConnectionFilterFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(oxa::objptr_t<IProcessingApprover> approver) noexcept
    {
        // The approver is not tested here. SslFilter::Initialize does that, so a null one shows up
        // as a failure of CreateFilter.
        m_approver = std::move(approver);
    }

    // The connection is not looked at: the filter learns of it from its hello.
    oxa::result_t CreateFilter(ssl::ISslConnection* /*connection*/, ssl::IConnectionFilter** filter) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(filter != nullptr);
            // The caller must pass in an empty pointer: the assignment below overwrites it without
            // releasing what it held. The approver is copied, not moved, because the factory needs
            // it for later connections, and Detach passes the new filter's reference to the
            // caller.
            oxa::Check(*filter == nullptr);
            *filter = oxa::MakeLocatorObject<ssl::IConnectionFilter, SslFilter>(Locator(), m_approver).Detach();
        });
    }

private:
    // Set once by Initialize.
    oxa::objptr_t<IProcessingApprover> m_approver;
};

} // namespace

oxa::objptr_t<ssl::IConnectionFilterFactory>
CreateSslConnectionFilterFactory(oxa::IServiceLocator* locator, oxa::objptr_t<IProcessingApprover> approver)
{
    return oxa::MakeLocatorObject<ssl::IConnectionFilterFactory, SslConnectionFilterFactory>(locator,
                                                                                             std::move(approver));
}

} // namespace wz::dnt
