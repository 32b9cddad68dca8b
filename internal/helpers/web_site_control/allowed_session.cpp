#include "internal/helpers/web_site_control/allowed_session.h"

#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

namespace wz::helpers::web_site_control {
namespace {

using wz::web_site_control::Verdict;
using wz::web_site_control::VerdictReason;

class WebSiteControlAllowedSession : public wz::web_site_control::IWebSiteControlFacadeSession,
                                     public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                     oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::web_site_control::IWebSiteControlFacadeSession>;

    explicit WebSiteControlAllowedSession(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize() noexcept
    {}

    oxa::result_t OnContentData(const traffic_processing::protocollers::http::ByteRange* /*chunk*/) noexcept override
    {
        return oxa::result::Ok;
    }

    oxa::result_t OnContentEnd() noexcept override
    {
        return oxa::result::Ok;
    }

    oxa::result_t GetVerdict(Verdict& verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] { verdict = MakeAllowVerdict(VerdictReason::NoReason); });
    }
};

} // namespace

oxa::objptr_t<wz::web_site_control::IWebSiteControlFacadeSession> CreateAllowedSession(oxa::IServiceLocator* locator)
{
    return oxa::MakeLocatorObject<wz::web_site_control::IWebSiteControlFacadeSession, WebSiteControlAllowedSession>(
        locator);
}

} // namespace wz::helpers::web_site_control
