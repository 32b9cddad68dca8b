#include "internal/helpers/web_site_control/missed_detect_blocker.h"

#include "browser_integration/content_blocker.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <utility>

namespace wz::helpers::web_site_control {
namespace {

namespace content_blocker = browser_integration::content_blocker;

// Only traces the browser's answer: nothing is left to do about a page that stays.
class WebSiteControlContentBlockerCallback : public content_blocker::IBlockStatusCallback,
                                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<content_blocker::IBlockStatusCallback>;

    explicit WebSiteControlContentBlockerCallback(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(oxa::string8_t url) noexcept
    {
        m_url = std::move(url);
    }

    oxa::result_t OnBlockStatus(std::uint32_t status) noexcept override
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "MissedDetectBlocker::OnBlockResults", ", url = ", m_url,
                           ", block result = ", status);
        return oxa::result::Ok;
    }

private:
    oxa::string8_t m_url;
};

class WebSiteControlMissedDetectBlocker : public IMissedDetectHandler
{
public:
    WebSiteControlMissedDetectBlocker(oxa::IServiceLocator* locator, const wz::web_site_control::ResponseInfo& response)
        : m_locator(locator), m_tracer(oxa::GetTracer(locator)), m_blocker(response.contentBlocker), m_url(response.url)
    {
        oxa::tracer::Trace(m_tracer.Get(), oxa::trace_level::Info,
                           "WebSiteControlMissedDetectBlocker for url = ", m_url, " created");
    }

    oxa::result_t Handle() override
    {
        const auto callback =
            oxa::MakeLocatorObject<content_blocker::IBlockStatusCallback, WebSiteControlContentBlockerCallback>(
                m_locator.Get(), m_url);
        return m_blocker->Block(callback.Get());
    }

private:
    oxa::objptr_t<oxa::IServiceLocator> m_locator;
    oxa::objptr_t<oxa::ITracer> m_tracer;
    oxa::objptr_t<content_blocker::IContentBlocker> m_blocker;
    oxa::string8_t m_url;
};

} // namespace

std::unique_ptr<IMissedDetectHandler> CreateMissedDetectBlocker(oxa::IServiceLocator* locator,
                                                                const wz::web_site_control::ResponseInfo& response)
{
    oxa::Check(static_cast<bool>(response.contentBlocker));
    return std::make_unique<WebSiteControlMissedDetectBlocker>(locator, response);
}

} // namespace wz::helpers::web_site_control
