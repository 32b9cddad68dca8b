#include "facade_desktop/arenix/monitor.h"

#include "facade_desktop/arenix/always_decoding_ssl_filter.h"
#include "facade_desktop/arenix/response_session.h"
#include "internal/helpers/web_site_control/category_monitor.h"
#include "internal/helpers/web_site_control/category_page_provider.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "wz/arenix/response_provider.h"

#include <cstdint>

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

class Session : public wsc::CategoryMonitorSession<IMonitorSession>
{
public:
    explicit Session(oxa::IServiceLocator* locator) : CategoryMonitorSession(locator)
    {}

    // Registers the filters, or throws and leaves nothing registered. Trusted sessions are left
    // alone.
    void Initialize()
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                           "Create session... begin, instance = ", static_cast<const void*>(this));
        wsc::CategoryMonitorFilters filters;
        filters.options = {1, 1};
        filters.requestDescriptor = {RequestFilterId, RequestMode, FilterOrder, {}};
        filters.responseDescriptor = {ResponseFilterId, ResponseMode, FilterOrder, {}};
        filters.sslFilterId = SslFilterId;
        filters.sslFilterValue = SslFilterValue;
        filters.createBlockPage = [this] {
            return wsc::CreateCategoryPageProvider(Locator(), oxa::GetInterface<IResponseServiceProvider>(Locator()));
        };
        filters.createResponseSessions = [this](const oxa::objptr_t<wsc::UrlWhiteList>& whiteList) {
            return CreateResponseSessionFactory(Locator(), whiteList);
        };
        filters.createSslFilter = [this] { return CreateAlwaysDecodingSslFilterFactory(Locator()); };
        Register(filters);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Create session... done");
    }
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
