#include "facade_desktop/adware_http_blocker/response_session.h"

#include "facade_desktop/adware_http_blocker/adware_rule.h"
#include "internal/helpers/web_site_control/cloud_response_notifier.h"
#include "internal/helpers/web_site_control/response_lookup.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <utility>

namespace wz::adware {
namespace {

namespace wcc = url_reputation::wcc;
namespace wsc = wz::helpers::web_site_control;
using web_site_control::IWebSiteControlFacadeSession;
using web_site_control::RecommendedAction;
using web_site_control::ResponseInfo;
using web_site_control::Verdict;

class ResponseSession : public IWebSiteControlFacadeSession,
                        public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IWebSiteControlFacadeSession>;

    explicit ResponseSession(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // Starts the lookup of the response's URL; an empty URL fails a check.
    void Initialize(wcc::ICloudAnalyzerAsync& analyzer, BlockerServices services, const ResponseInfo& response)
    {
        m_services = std::move(services);
        m_site = {response.url, response.referer, response.hostAddress, response.processId};
        m_notifier = wsc::StartCloudLookup(Locator(), analyzer, response.url, CreateAdwareRule(m_services, m_site));
    }

    // The body is not looked at: the decision is the cloud's.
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
        return oxa::AtBoundary(Tracer(), [&] {
            wsc::InternalVerdict decided;
            if (!m_notifier->TakeVerdict(decided)) {
                verdict = Verdict{};
                return;
            }
            verdict = decided.verdict;
            if (verdict.serviceVerdict.isFinal && verdict.serviceVerdict.recommendedAction == RecommendedAction::Deny) {
                helpers::SendEventsAndStatsOnBlocked(m_services, m_site);
            }
        });
    }

private:
    BlockerServices m_services;
    BlockedSite m_site;
    oxa::objptr_t<wsc::CloudResponseNotifier> m_notifier;
};

class ResponseSessionFactory : public web_site_control::IWebSiteControlFacadeSessionFactory,
                               public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                               oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<web_site_control::IWebSiteControlFacadeSessionFactory>;

    explicit ResponseSessionFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(BlockerServices services)
    {
        m_services = std::move(services);
        m_analyzer = wsc::CreateAsyncAnalyzer(Locator(), url_reputation::AnalyzerMode::CacheAndCloud);
    }

    oxa::result_t CreateSession(const oxa::string16_t& /*userId*/, const ResponseInfo& response,
                                IWebSiteControlFacadeSession** session) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(session != nullptr);
            oxa::Check(*session == nullptr);
            *session = oxa::MakeLocatorObject<IWebSiteControlFacadeSession, ResponseSession>(Locator(), *m_analyzer,
                                                                                             m_services, response)
                           .Detach();
        });
    }

private:
    BlockerServices m_services;
    oxa::objptr_t<wcc::ICloudAnalyzerAsync> m_analyzer;
};

} // namespace

oxa::objptr_t<web_site_control::IWebSiteControlFacadeSessionFactory>
CreateResponseSessionFactory(oxa::IServiceLocator* locator, BlockerServices services)
{
    return oxa::MakeLocatorObject<web_site_control::IWebSiteControlFacadeSessionFactory, ResponseSessionFactory>(
        locator, std::move(services));
}

} // namespace wz::adware
