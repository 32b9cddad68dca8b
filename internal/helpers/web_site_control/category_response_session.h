// The response side that the category blockers share. A response whose URL a user reported as
// wrongly blocked gets the allowed session; every other one a session of the blocker's that asks
// the cache, then the cloud, for the categories of its URL and decides with the blocker's rule on
// the first verdict after the answer. The body is never looked at. The factory is called on
// pipeline threads, many at once; each session on its response's thread.
#pragma once

#include "internal/helpers/web_site_control/cloud_response_notifier.h"
#include "internal/helpers/web_site_control/url_white_list.h"
#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/url_reputation/cloud_analyzer.h"
#include "wz/web_site_control/facade_session.h"

#include <functional>
#include <memory>

namespace wz::helpers::web_site_control {

// A blocker's session derives from this one and turns the verdict it takes into its own.
class CategoryResponseSession : public wz::web_site_control::IWebSiteControlFacadeSession,
                                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::web_site_control::IWebSiteControlFacadeSession>;

    explicit CategoryResponseSession(oxa::IServiceLocator* locator);

    // The body is not looked at: the verdict comes from the URL's categories.
    oxa::result_t OnContentData(const traffic_processing::protocollers::http::ByteRange* chunk) noexcept final;
    oxa::result_t OnContentEnd() noexcept final;

protected:
    // Starts the lookup of the UTF-8 `url` on `analyzer`, deciding with `rule`. An empty URL fails a
    // check; a lookup that cannot start throws.
    void StartLookup(url_reputation::wcc::ICloudAnalyzerAsync& analyzer, const oxa::string8_t& url,
                     std::unique_ptr<ICategoryRule> rule);

    // True and the verdict of the answer that came, which is then used up; false while none has
    // come. Throws what the rule throws.
    bool TakeVerdict(InternalVerdict& decided);

private:
    oxa::objptr_t<CloudResponseNotifier> m_notifier;
};

// Makes the blocker's session of `response`, whose lookup runs on `analyzer`; throws on failure.
using ResponseSessionMaker = std::function<oxa::objptr_t<wz::web_site_control::IWebSiteControlFacadeSession>(
    oxa::IServiceLocator* locator, url_reputation::wcc::ICloudAnalyzerAsync& analyzer,
    const wz::web_site_control::ResponseInfo& response)>;

// A session factory over one cache-and-cloud analyzer, created here through the locator's category
// analyzer factory (mandatory; a failure throws). `whiteList` holds for every user; when it is null
// every response is looked at.
oxa::objptr_t<wz::web_site_control::IWebSiteControlFacadeSessionFactory>
CreateCategoryResponseSessionFactory(oxa::IServiceLocator* locator, oxa::objptr_t<UrlWhiteList> whiteList,
                                     ResponseSessionMaker makeSession);

} // namespace wz::helpers::web_site_control
