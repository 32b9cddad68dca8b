#include "facade_desktop/anti_banner/facade/decoding_ssl_filter.h"

#include "internal/helpers/process_info/supported_process_checker.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "traffic_processing/connection.h"

#include <cstdint>
#include <optional>

namespace wz::anti_banner_facade {
namespace {

namespace ssl = traffic_processing::protocollers::ssl;

const char* ActionName(ssl::FilterAction action) noexcept
{
    return action == ssl::FilterAction::Decode ? "decode" : "skip";
}

class DecodingSslFilter : public ssl::IConnectionFilter,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilter>;

    explicit DecodingSslFilter(oxa::IServiceLocator* locator) : ObjectRootEx(locator), m_processes(locator)
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "DecodingSslFilter created");
    }

    // A failure leaves `action` as the host set it. The process is looked up even for a hello
    // without a server name.
    oxa::result_t OnClientHello(ssl::ISslConnection* connection, const char* serverName,
                                std::uint32_t* action) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(connection != nullptr);
            oxa::Check(action != nullptr);
            wz::http::ClientProcessInfo process;
            oxa::CheckResult(connection->GetClientProcess(&process));
            const bool supported = m_processes.IsSupported(process.processId);
            // The host may name no server at all, as a null name.
            const bool namesServer = serverName != nullptr && *serverName != '\0';
            const ssl::FilterAction decided =
                namesServer && supported ? ssl::FilterAction::Decode : ssl::FilterAction::Pass;
            *action = static_cast<std::uint32_t>(decided);
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                               "wz::anti_banner_facade::DecodingSslFilter::OnClientHello", ", server = ", serverName,
                               ", isSupported = ", static_cast<std::uint32_t>(supported ? 1 : 0),
                               ", action = ", ActionName(decided));
        });
    }

    oxa::result_t OnServerCertificate(ssl::ISslConnection* /*connection*/, ssl::ISslConnectionInfo* /*info*/,
                                      std::uint32_t* /*action*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

private:
    const wz::helpers::SupportedProcessChecker m_processes;
};

} // namespace

oxa::objptr_t<ssl::IConnectionFilter> CreateDecodingSslFilter(oxa::IServiceLocator* locator)
{
    return oxa::CreateInstance<ssl::IConnectionFilter, DecodingSslFilter>(locator);
}

} // namespace wz::anti_banner_facade
