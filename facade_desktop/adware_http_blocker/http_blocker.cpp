/*
 * Creates adware blocking sessions and registers their filters. CreateSession puts the host's
 * callbacks and the component's shared clients into one BlockerServices, and the session's
 * Initialize passes that to the response and TLS factories before it registers everything as one
 * CategoryBlockerRegistration. The registration is a member of the session, so it goes when the
 * session is destroyed.
 */
#include "facade_desktop/adware_http_blocker/http_blocker.h"

#include "facade_desktop/adware_http_blocker/blocker_services.h"
#include "facade_desktop/adware_http_blocker/response_session.h"
#include "facade_desktop/adware_http_blocker/ssl_filter.h"
#include "internal/helpers/web_site_control/category_blocker_registration.h"
#include "internal/helpers/web_site_control/cloud_only_url_analyzer.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <cstdint>
#include <optional>
#include <utility>

namespace wz::adware {
namespace {

namespace wsc = wz::helpers::web_site_control;

constexpr std::uint32_t RequestFilterId = 0xC637E061;
constexpr std::uint32_t ResponseFilterId = 0x5A7156E0;
// The request side only warms the cache; the response side may block.
constexpr std::uint32_t RequestMode = 0;
constexpr std::uint32_t ResponseMode = 2;
constexpr std::uint32_t FilterOrder = 10;
constexpr std::uint32_t SslFilterId = 0xC3946D20;
constexpr std::uint32_t SslFilterValue = 10;

// Holds the registration of one session. The constructor only takes the locator; the filters are
// made in Initialize, which can throw and so let the creation fail.
class HttpBlockerSession : public IHttpBlockerSession,
                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IHttpBlockerSession>;

    explicit HttpBlockerSession(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // Registers the filters, or throws and leaves nothing registered. Without a block page and
    // without the browser's content blocker, a blocked response is stopped by the pipeline alone.
    void Initialize(const BlockerServices& services)
    {
        wsc::BlockerFilters filters;
        filters.analyzer = wsc::CreateCloudOnlyUrlAnalyzer(Locator());
        filters.sessions = CreateResponseSessionFactory(Locator(), services);
        // Both descriptors carry the order 10; the ids and the modes, 0 for requests and 2 for
        // responses, tell them apart.
        filters.requestDescriptor = {RequestFilterId, RequestMode, FilterOrder, {}};
        filters.responseDescriptor = {ResponseFilterId, ResponseMode, FilterOrder, {}};
        filters.tlsBinding = {CreateSslConnectionFilterFactory(Locator(), services), SslFilterId, SslFilterValue, true};
        // This has to come last. If a factory above throws, m_registration is still empty and
        // there is nothing to take back.
        m_registration.emplace(Locator(), filters);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "adware filters registered");
    }

private:
    // Empty until Initialize has built every filter, because a registration can be made only from
    // the complete set.
    std::optional<wsc::CategoryBlockerRegistration> m_registration;
};

} // namespace

// The provider is held by a shared_ptr that is copied into each session's services, so filters
// that still hold those services keep it alive even after the component has gone.
HttpBlocker::HttpBlocker(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_statistics(oxa::GetInterface<webnetstat::IWebNetStat2>(locator)),
      m_applications(std::make_shared<const wz::helpers::ApplicationInfoProvider>(locator))
{}

// A failed check or an exception while the session is made comes back as the result code. *session
// is assigned only by the last statement, so after a failure it is still null; after success the
// caller owns the reference that Detach gives up.
oxa::result_t HttpBlocker::CreateSession(IHttpBlockerEvents* events, IBlockApprover* approver,
                                         IHttpBlockerSession** session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(events != nullptr);
        oxa::Check(approver != nullptr);
        oxa::Check(session != nullptr);
        // The raw pointer is overwritten without a release, so an interface already stored there
        // would be leaked.
        oxa::Check(*session == nullptr);
        const BlockerServices services{oxa::objptr_t<oxa::ITracer>(Tracer()),
                                       oxa::objptr_t<oxa::IAllocator>(AllocatorService()),
                                       oxa::objptr_t<IHttpBlockerEvents>(events),
                                       oxa::objptr_t<IBlockApprover>(approver),
                                       m_statistics,
                                       m_applications};
        *session = oxa::MakeLocatorObject<IHttpBlockerSession, HttpBlockerSession>(Locator(), services).Detach();
    });
}

} // namespace wz::adware
