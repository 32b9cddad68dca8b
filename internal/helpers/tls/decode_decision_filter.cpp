#include "internal/helpers/tls/decode_decision_filter.h"

#include "internal/helpers/tls/per_connection_filter_factory.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "traffic_processing/connection.h"

#include <cstdint>
#include <utility>

namespace wz::helpers::tls {
namespace {

namespace ssl = traffic_processing::protocollers::ssl;
using antimalware::nbx_facade::ISslConnectionFilter;

struct Decisions
{
    oxa::objptr_t<ISslConnectionFilter> service;
    ActionTrace actionTrace = ActionTrace::Omitted;
};

class SslFilter : public ssl::IConnectionFilter,
                  public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilter>;

    explicit SslFilter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(const Decisions& decisions) noexcept
    {
        m_decisions = decisions;
    }

    // Writes pass before anything can fail, so that a failure leaves the connection undecoded.
    oxa::result_t OnClientHello(ssl::ISslConnection* connection, const char* serverName,
                                std::uint32_t* action) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(action != nullptr);
            *action = static_cast<std::uint32_t>(ssl::FilterAction::Pass);
            // The pipeline gives "" for a hello that names no server.
            const bool named = serverName != nullptr && *serverName != '\0';
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                               "SslFilter::OnClientHello. Check server: ", named ? serverName : nullptr);
            oxa::Check(connection != nullptr);
            wz::http::ClientProcessInfo process;
            oxa::CheckResult(connection->GetClientProcess(&process));
            std::uint32_t flag = 0;
            oxa::CheckResult(m_decisions.service->DecideDecoding(serverName, process.processId, &flag));
            if (flag == antimalware::nbx_facade::DecodeConnection) {
                *action = static_cast<std::uint32_t>(ssl::FilterAction::Decode);
            }
            if (m_decisions.actionTrace == ActionTrace::Traced) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                                   "SslFilter::OnClientHello. Decode action: ", *action);
            }
        });
    }

    oxa::result_t OnServerCertificate(ssl::ISslConnection* /*connection*/, ssl::ISslConnectionInfo* /*info*/,
                                      std::uint32_t* /*action*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

private:
    Decisions m_decisions;
};

} // namespace

oxa::objptr_t<ssl::IConnectionFilterFactory>
CreateDecodeDecisionFilterFactory(oxa::IServiceLocator* locator, oxa::objptr_t<ISslConnectionFilter> decisions,
                                  ActionTrace actionTrace)
{
    return CreatePerConnectionFilterFactory(
        locator, [decided = Decisions{std::move(decisions), actionTrace}](oxa::IServiceLocator* filterLocator) {
            return oxa::MakeLocatorObject<ssl::IConnectionFilter, SslFilter>(filterLocator, decided);
        });
}

} // namespace wz::helpers::tls
