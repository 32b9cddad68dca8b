// The producer side of the web site blocker for the web site control filters. The request side
// answers at once from the category cache, and on a miss has the cloud fill the cache for later;
// each response gets a session that asks the cloud and answers while the body streams. A page is
// denied when its categories hold a prohibited one; each Deny goes to the host's events sink.
// Pages that a user reported as wrongly blocked pass from then on, for every user, while the
// blocker lives.
//
// Made by the facade and held by the filter factories. Any thread, many calls at once.
#pragma once

#include "facade_desktop/web_site_blocker/prohibited_intersection_provider.h"
#include "internal/helpers/temporary_url_list/temporary_url_list.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/http/missed_http_detect.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/web_site_blocker/web_site_blocker.h"
#include "wz/web_site_control/facade_session.h"
#include "wz/web_site_control/verdict_feedback.h"

namespace wz::web_site_blocker {

// What the facade gives the blocker.
struct WebSiteBlockerParameters
{
    detail::CategoryIds prohibited;
    // Cache only.
    oxa::objptr_t<url_reputation::wcc::ICloudAnalyzer> cache;
    // Cloud only.
    oxa::objptr_t<url_reputation::wcc::ICloudAnalyzerAsync> cloud;
    oxa::objptr_t<IWebSiteBlockerEventsSink> eventsSink;
};

class WebSiteBlocker : public wz::web_site_control::IWebSiteControlUrlAnalyzer,
                       public wz::web_site_control::IWebSiteControlFacadeSessionFactory,
                       public wz::web_site_control::IVerdictFeedback,
                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::web_site_control::IWebSiteControlUrlAnalyzer,
                                          wz::web_site_control::IWebSiteControlFacadeSessionFactory,
                                          wz::web_site_control::IVerdictFeedback>;

    // Takes the missed-detect dispatcher factory and the URL matcher factory from the locator; a
    // missing one throws GetInterfaceException.
    explicit WebSiteBlocker(oxa::IServiceLocator* locator);

    // Every member of `parameters` is set; the prohibited list may be empty.
    void Initialize(WebSiteBlockerParameters parameters);

    oxa::result_t Analyze(const oxa::string16_t& userId, const wz::web_site_control::RequestInfo& request,
                          wz::web_site_control::Verdict& verdict) noexcept override;
    oxa::result_t CreateSession(const oxa::string16_t& userId, const wz::web_site_control::ResponseInfo& response,
                                wz::web_site_control::IWebSiteControlFacadeSession** session) noexcept override;
    // Neither the user nor the flag is kept.
    oxa::result_t OnFalsePositive(const oxa::string16_t& userId, const oxa::string8_t& url,
                                  bool isStrictProhibitedResource) noexcept override;

private:
    const oxa::objptr_t<http::IHttpMissedDetectDispatcherFactory> m_dispatchers;
    oxa::objptr_t<detail::IProhibitedIntersectionProvider> m_prohibited;
    oxa::objptr_t<url_reputation::wcc::ICloudAnalyzer> m_cache;
    oxa::objptr_t<url_reputation::wcc::ICloudAnalyzerAsync> m_cloud;
    oxa::objptr_t<IWebSiteBlockerEventsSink> m_eventsSink;
    helpers::TemporaryUrlMaskList m_whiteList;
};

} // namespace wz::web_site_blocker
