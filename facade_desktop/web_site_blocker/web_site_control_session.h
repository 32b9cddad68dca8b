// The web site blocker's session of one response: it asks the cloud alone for the categories of
// the response's URL when it is made, and answers from what the cloud said so far while the body
// streams; it never looks at the body. The first answer makes the final verdict, which every
// later GetVerdict repeats, each Deny reported to the events sink. Used by its one response
// filter, on the filter's thread; the cloud's answer comes through the session's listener.
#pragma once

#include "facade_desktop/web_site_blocker/prohibited_intersection_provider.h"
#include "facade_desktop/web_site_blocker/response_listener.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/http/missed_http_detect.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/web_site_blocker/web_site_blocker.h"
#include "wz/web_site_control/facade_session.h"

#include <cstdint>
#include <optional>

namespace wz::web_site_blocker::detail {

// What a session needs of its blocker.
struct SessionServices
{
    oxa::objptr_t<IProhibitedIntersectionProvider> prohibited;
    oxa::objptr_t<IWebSiteBlockerEventsSink> eventsSink;
    oxa::objptr_t<http::IHttpMissedDetectDispatcherFactory> dispatchers;
    // Cloud only.
    oxa::objptr_t<url_reputation::wcc::ICloudAnalyzerAsync> cloud;
};

class WebSiteControlSession : public wz::web_site_control::IWebSiteControlFacadeSession,
                              public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                              oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::web_site_control::IWebSiteControlFacadeSession>;

    explicit WebSiteControlSession(oxa::IServiceLocator* locator);
    // Ends the listener's part of the session.
    ~WebSiteControlSession();

    // Starts the cloud request for `url` of the client process `processId`; a failure throws.
    void Initialize(oxa::string16_t url, std::uint32_t processId, const SessionServices& services);

    oxa::result_t OnContentData(const traffic_processing::protocollers::http::ByteRange* chunk) noexcept override;
    oxa::result_t OnContentEnd() noexcept override;
    oxa::result_t GetVerdict(wz::web_site_control::Verdict& verdict) noexcept override;

private:
    // Hands out `finalVerdict` again, traced and reported.
    void TakeFinalVerdict(const wz::web_site_control::Verdict& finalVerdict,
                          wz::web_site_control::Verdict& verdict) const;

    oxa::string16_t m_url;
    oxa::objptr_t<IProhibitedIntersectionProvider> m_prohibited;
    oxa::objptr_t<IWebSiteBlockerEventsSink> m_eventsSink;
    oxa::objptr_t<IReputationResponseProvider> m_listener;
    std::optional<wz::web_site_control::Verdict> m_finalVerdict;
};

} // namespace wz::web_site_blocker::detail
