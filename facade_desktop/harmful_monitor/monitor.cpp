#include "facade_desktop/harmful_monitor/monitor.h"

#include "facade_desktop/harmful_monitor/response_session.h"
#include "facade_desktop/harmful_monitor/ssl_filter.h"
#include "internal/helpers/web_site_control/category_monitor.h"
#include "internal/helpers/web_site_control/category_page_provider.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "wz/harmful/response_provider.h"

#include <cstdint>

namespace wz::harmful {
namespace {

namespace wsc = helpers::web_site_control;

constexpr std::uint32_t RequestFilterId = 0x51F74BB3;
constexpr std::uint32_t ResponseFilterId = 0x323B25B3;
// The request side only warms the cache; the response side may block.
constexpr std::uint32_t RequestMode = 0;
constexpr std::uint32_t ResponseMode = 2;
constexpr std::uint32_t FilterOrder = 10;
constexpr std::uint32_t SslFilterId = 0x5F7B7F27;
constexpr std::uint32_t SslFilterValue = 10;

// Trusted sessions are looked at too; the browser takes away what came too late.
constexpr web_site_control::FilterOptions Options{0, 1};

struct SettingsText
{
    const Settings& settings;
};

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& record, SettingsText text) noexcept
{
    return record << "{ " << "blockAdware: " << static_cast<std::uint32_t>(text.settings.blockAdware != 0 ? 1 : 0)
                  << ", blockOther: " << static_cast<std::uint32_t>(text.settings.blockOther != 0 ? 1 : 0) << " }";
}

class Session : public wsc::CategoryMonitorSession<IMonitorSession>
{
public:
    explicit Session(oxa::IServiceLocator* locator) : CategoryMonitorSession(locator)
    {}

    // Registers the filters, or throws and leaves nothing registered.
    void Initialize(const MonitorCallbacks& callbacks, const Settings& settings,
                    const helpers::ServiceBundle& pageServices)
    {
        m_settings = settings;
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                           "Create session... begin, instance = ", static_cast<const void*>(this),
                           ", settings = ", SettingsText{m_settings});
        oxa::Check(callbacks.approver != nullptr && callbacks.events != nullptr);
        wsc::CategoryMonitorFilters filters;
        filters.options = Options;
        filters.requestDescriptor = {RequestFilterId, RequestMode, FilterOrder, {}};
        filters.responseDescriptor = {ResponseFilterId, ResponseMode, FilterOrder, {}};
        filters.sslFilterId = SslFilterId;
        filters.sslFilterValue = SslFilterValue;
        filters.createBlockPage = [this, &pageServices] {
            return wsc::CreateCategoryPageProvider(Locator(), oxa::GetInterface<IResponseServiceProvider>(Locator()),
                                                   pageServices);
        };
        filters.createResponseSessions = [this, &callbacks](const oxa::objptr_t<wsc::UrlWhiteList>& whiteList) {
            return CreateResponseSessionFactory(Locator(), m_settings, whiteList,
                                                oxa::objptr_t<IMonitorEvents>(callbacks.events),
                                                oxa::objptr_t<IBlockApprover>(callbacks.approver));
        };
        filters.createSslFilter = [this] { return CreateSslFilterFactory(Locator()); };
        Register(filters);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Create session... done");
    }

private:
    Settings m_settings;
};

} // namespace

Monitor::Monitor(oxa::IServiceLocator* locator) : ObjectRootEx(locator), m_pageServices(locator)
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Monitor created");
}

Monitor::~Monitor()
{
    oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Monitor destroyed");
}

oxa::result_t Monitor::CreateSession(const MonitorCallbacks& callbacks, const Settings& settings,
                                     IMonitorSession** session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(session != nullptr);
        oxa::Check(*session == nullptr);
        *session =
            oxa::MakeLocatorObject<IMonitorSession, Session>(Locator(), callbacks, settings, m_pageServices).Detach();
    });
}

} // namespace wz::harmful
