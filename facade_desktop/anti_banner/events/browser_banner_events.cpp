#include "facade_desktop/anti_banner/events/browser_banner_events.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "oxa/tracer.h"

#include <utility>

namespace wz::anti_banner {
namespace {

using browser_integration::anti_banner::IAntiBannerSessionEvents;
using browser_integration::anti_banner::PageProcessedInfo;

class BrowserBannerEvents : public IAntiBannerSessionEvents,
                            public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                            oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IAntiBannerSessionEvents>;

    explicit BrowserBannerEvents(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(oxa::objptr_t<TaskEventSink> receiver, oxa::string16_t user)
    {
        oxa::Check(static_cast<bool>(receiver));
        m_receiver = std::move(receiver);
        m_user = std::move(user);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "BrowserBannerEvents for user = ", m_user, " created");
    }

    // The extension can do nothing about a report that could not be passed on, so it always hears
    // 0.
    oxa::result_t OnWebPageProcessed(const PageProcessedInfo& info) noexcept override
    {
        const oxa::result_t passed = oxa::AtBoundarySilently([&] { m_receiver->WebPageProcessed(m_user, info); });
        if (oxa::Failed(passed)) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Warning, "OnWebPageProcessed failed for user = ", m_user);
        }
        return oxa::result::Ok;
    }

private:
    // Set once by Initialize.
    oxa::objptr_t<TaskEventSink> m_receiver;
    oxa::string16_t m_user;
};

} // namespace

oxa::objptr_t<IAntiBannerSessionEvents>
CreateBrowserBannerEvents(oxa::IServiceLocator* locator, oxa::objptr_t<TaskEventSink> receiver, oxa::string16_t user)
{
    return oxa::MakeLocatorObject<IAntiBannerSessionEvents, BrowserBannerEvents>(locator, std::move(receiver),
                                                                                 std::move(user));
}

} // namespace wz::anti_banner
