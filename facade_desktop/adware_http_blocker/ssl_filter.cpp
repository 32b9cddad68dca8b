/*
 * Decides at the client hello, from the server name alone, whether a TLS connection is blocked.
 * OnClientHello asks CheckServer, which answers from a cache-only analyzer and so does not wait
 * for the cloud. For known adware ShouldBlock then asks the host's approver, and a block is
 * reported. For an unknown name CheckServer starts a cloud lookup whose rule deals with the answer
 * later. Initialize has to come before the first hello, because it makes both analyzers.
 */
#include "facade_desktop/adware_http_blocker/ssl_filter.h"

#include "facade_desktop/adware_http_blocker/adware_rule.h"
#include "internal/helpers/tls/per_connection_filter_factory.h"
#include "internal/helpers/web_site_control/response_lookup.h"
#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "traffic_processing/connection.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <cstdint>
#include <utility>

namespace wz::adware {
namespace {

namespace ssl = traffic_processing::protocollers::ssl;
namespace wcc = url_reputation::wcc;
namespace wsc = wz::helpers::web_site_control;

class SslFilter : public ssl::IConnectionFilter,
                  public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilter>;

    explicit SslFilter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(const BlockerServices& services)
    {
        m_services = services;
        const auto factory = oxa::GetInterface<wcc::ICloudAnalyzerFactory>(Locator());
        // The two analyzers split the work: m_cache is asked directly inside the hello, m_cloud
        // answers asynchronously. The result code and the pointer are checked separately, so a
        // success code without an analyzer also fails the creation here and not at the first
        // hello.
        oxa::CheckResult(factory->CreateAnalyzer(url_reputation::AnalyzerMode::CacheOnly, m_cache.Receive()));
        oxa::Check(m_cache != nullptr);
        m_cloud = wsc::CreateAsyncAnalyzer(Locator(), url_reputation::AnalyzerMode::CloudOnly);
    }

    // Pass is written before anything can fail: a connection that cannot be judged goes on.
    oxa::result_t OnClientHello(ssl::ISslConnection* connection, const char* serverName,
                                std::uint32_t* action) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            // Checked before everything else, because the next statement writes through it. On a
            // null pointer the method returns a failure and has written nothing.
            oxa::Check(action != nullptr);
            *action = static_cast<std::uint32_t>(ssl::FilterAction::Pass);
            // A hello may carry no server name. Null and the empty string are treated alike: the
            // connection passes without being looked at, so `connection` has to be valid only for
            // a named server.
            const bool named = serverName != nullptr && *serverName != '\0';
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                               "SslFilter::OnClientHello. Check server: ", named ? serverName : "(null)");
            if (!named) {
                return;
            }
            oxa::Check(connection != nullptr);
            http::ClientProcessInfo process;
            oxa::CheckResult(connection->GetClientProcess(&process));
            // Kept signed as in BlockedSite; SiteOf casts it back. A pid of 3000000000 is held as
            // -1294967296 and reaches the approver as 3000000000 again.
            const auto processId = static_cast<std::int32_t>(process.processId);
            const oxa::string8_t server(serverName);
            if (!CheckServer(server, processId)) {
                // Reached for a server whose categories do not include adware and also for one
                // that the cache does not know yet.
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "SslFilter::OnClientHello. Not adware");
                return;
            }
            *action = static_cast<std::uint32_t>(ShouldBlock(server, processId) ? ssl::FilterAction::Block
                                                                                : ssl::FilterAction::Pass);
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "SslFilter::OnClientHello. pid: ", processId,
                               ", adware: ", 1, ", action: ", *action);
            // *action already holds Block here, so a report that throws changes the returned code
            // but not the action. Referer and host address stay empty in the reported site.
            if (*action == static_cast<std::uint32_t>(ssl::FilterAction::Block)) {
                helpers::SendEventsAndStatsOnBlocked(m_services, {server, {}, {}, processId});
            }
        });
    }

    oxa::result_t OnServerCertificate(ssl::ISslConnection* /*connection*/, ssl::ISslConnectionInfo* /*info*/,
                                      std::uint32_t* /*action*/) noexcept override
    {
        // The decision falls at the hello, so this step leaves the action as the caller set it.
        return oxa::result::NotImplemented;
    }

private:
    // Whether the cache knows `server` as adware. A server the cache does not know counts as no
    // adware for this connection; the cloud is asked, and a late adware answer is reported.
    bool CheckServer(const oxa::string8_t& server, std::int32_t processId)
    {
        const oxa::string16_t url = wz::helpers::text::ToUtf16(server);
        wcc::Response cached;
        oxa::CheckResult(m_cache->Analyze(url, cached));
        // Tells "known, but not adware" from "not known". Categories 5 and 112 give true; category
        // 5 alone gives false and no lookup; no categories at all give false and start a cloud
        // lookup.
        if (wsc::HasCategories(cached)) {
            return wsc::NamesCategory(cached, AdwareCategory);
        }
        // The rule gets copies of the services and the site, so it depends neither on this call's
        // locals nor on the filter's members when the answer comes.
        wsc::StartCloudLookup(Locator(), *m_cloud, server, CreateAdwareRule(m_services, {server, {}, {}, processId}));
        return false;
    }

    bool ShouldBlock(const oxa::string8_t& server, std::int32_t processId) const
    {
        std::uint8_t approved = 0;
        // If the approver fails, the exception leaves before OnClientHello assigns the action,
        // which therefore stays Pass. `approved` starts at 0, so an approver that succeeds without
        // writing to it does not cause a block either; any other value than 0 means yes.
        oxa::CheckResult(m_services.approver->ApproveBlock(helpers::SiteOf(server, processId), approved));
        return approved != 0;
    }

    BlockerServices m_services;
    oxa::objptr_t<wcc::ICloudAnalyzer> m_cache;
    oxa::objptr_t<wcc::ICloudAnalyzerAsync> m_cloud;
};

} // namespace

oxa::objptr_t<ssl::IConnectionFilterFactory> CreateSslConnectionFilterFactory(oxa::IServiceLocator* locator,
                                                                              BlockerServices services)
{
    return wz::helpers::tls::CreatePerConnectionFilterFactory(
        locator, [shared = std::move(services)](oxa::IServiceLocator* filterLocator) {
            // Each filter made here runs its own Initialize and so has its own pair of analyzers;
            // only the services come from the captured copy.
            return oxa::MakeLocatorObject<ssl::IConnectionFilter, SslFilter>(filterLocator, shared);
        });
}

} // namespace wz::adware
