#include "facade_desktop/arenix/monitor.h"

#include "facade_desktop/arenix/always_decoding_ssl_filter.h"
#include "facade_desktop/arenix/response_session.h"
#include "internal/helpers/web_site_control/category_blocker_registration.h"
#include "internal/helpers/web_site_control/category_page_provider.h"
#include "internal/helpers/web_site_control/cloud_only_url_analyzer.h"
#include "internal/helpers/web_site_control/content_blocker_factory.h"
#include "internal/helpers/web_site_control/url_white_list.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "wz/arenix/response_provider.h"
#include "wz/url_processing/url.h"

#include <cstdint>
#include <optional>

namespace wz::arenix {
namespace {

namespace wsc = helpers::web_site_control;

constexpr std::uint32_t RequestFilterId = 0x683B523B;
constexpr std::uint32_t ResponseFilterId = 0xD161E2B8;
// The request side only warms the cache; the response side may block.
constexpr std::uint32_t RequestMode = 0;
constexpr std::uint32_t ResponseMode = 2;
constexpr std::uint32_t FilterOrder = 255;
constexpr std::uint32_t SslFilterId = RequestFilterId;
constexpr std::uint32_t SslFilterValue = 255;

class Session : public IMonitorSession, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IMonitorSession>;

    explicit Session(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // Registers the filters, or throws and leaves nothing registered. Links on the block page
    // report to the white list; trusted sessions are left alone.
    void Initialize()
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                           "Create session... begin, instance = ", static_cast<const void*>(this));
        const auto whiteList = wsc::UrlWhiteList::Create(
            Locator(), Tracer(), oxa::GetInterface<services::url_processing::IUrlMatcherFactory>(Locator()).Get());

        wsc::BlockerFilters filters;
        filters.services.urlFilterRegistry = wsc::GetUrlFilterRegistry(Locator());
        filters.services.responseProvider =
            wsc::CreateCategoryPageProvider(Locator(), oxa::GetInterface<IResponseServiceProvider>(Locator()));
        filters.services.verdictFeedback = oxa::objptr_t<web_site_control::IVerdictFeedback>(whiteList.Get());
        filters.services.contentBlockerFactory = wsc::CreateContentBlockerFactory(Locator());
        filters.options = {1, 1};
        filters.analyzer = wsc::CreateCloudOnlyUrlAnalyzer(Locator());
        filters.sessions = CreateResponseSessionFactory(Locator(), whiteList);
        filters.requestDescriptor = {RequestFilterId, RequestMode, FilterOrder, {}};
        filters.responseDescriptor = {ResponseFilterId, ResponseMode, FilterOrder, {}};
        filters.tlsBinding = {CreateAlwaysDecodingSslFilterFactory(Locator()), SslFilterId, SslFilterValue, true};

        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Register filters... begin");
        m_registration.emplace(Locator(), filters);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Register filters... done");
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Create session... done");
    }

private:
    std::optional<wsc::CategoryBlockerRegistration> m_registration;
};

} // namespace

Monitor::Monitor(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Monitor created");
}

oxa::result_t Monitor::CreateSession(IMonitorSession** session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(session != nullptr);
        oxa::Check(*session == nullptr);
        *session = oxa::MakeLocatorObject<IMonitorSession, Session>(Locator()).Detach();
    });
}

} // namespace wz::arenix
