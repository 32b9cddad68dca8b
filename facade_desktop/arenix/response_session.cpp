#include "facade_desktop/arenix/response_session.h"

#include "facade_desktop/arenix/arenix_rule.h"
#include "internal/helpers/web_site_control/cloud_response_notifier.h"
#include "internal/helpers/web_site_control/missed_detect_blocker.h"
#include "internal/helpers/web_site_control/response_lookup.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"
#include "wz/url_reputation/cloud_analyzer.h"

#include <utility>

namespace wz::arenix {
namespace {

namespace wcc = url_reputation::wcc;
namespace wsc = helpers::web_site_control;
using web_site_control::IWebSiteControlFacadeSession;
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

    // Starts the lookup of the response's URL. A response without a content blocker, or with an
    // empty URL, fails a check.
    void Initialize(wcc::ICloudAnalyzerAsync& analyzer, const ResponseInfo& response)
    {
        auto missed = wsc::CreateMissedDetectBlocker(Locator(), response);
        m_notifier = wsc::StartCloudLookup(Locator(), analyzer, response.url,
                                           CreateArenixRule(oxa::objptr_t<oxa::ITracer>(Tracer()), response.url,
                                                            response.processId, std::move(missed)));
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
        // A verdict that cannot be made is no verdict yet: the response goes on undecided.
        wsc::InternalVerdict decided;
        bool taken = false;
        const oxa::result_t code = oxa::AtBoundary(Tracer(), [&] { taken = m_notifier->TakeVerdict(decided); });
        verdict = oxa::Succeeded(code) && taken ? decided.verdict : Verdict{};
        return oxa::result::Ok;
    }

private:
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

    void Initialize(oxa::objptr_t<wsc::UrlWhiteList> whiteList)
    {
        m_whiteList = std::move(whiteList);
        oxa::Check(m_whiteList != nullptr);
        m_analyzer = wsc::CreateAsyncAnalyzer(Locator(), url_reputation::AnalyzerMode::CacheAndCloud);
    }

    // The list holds for every user.
    oxa::result_t CreateSession(const oxa::string16_t& /*userId*/, const ResponseInfo& response,
                                IWebSiteControlFacadeSession** session) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(session != nullptr);
            oxa::Check(*session == nullptr);
            *session = wsc::CreateSessionIfWhiteListed(Locator(), Tracer(), *m_whiteList, response.url).Detach();
            if (*session == nullptr) {
                *session = oxa::MakeLocatorObject<IWebSiteControlFacadeSession, ResponseSession>(Locator(), *m_analyzer,
                                                                                                 response)
                               .Detach();
            }
        });
    }

private:
    oxa::objptr_t<wsc::UrlWhiteList> m_whiteList;
    oxa::objptr_t<wcc::ICloudAnalyzerAsync> m_analyzer;
};

} // namespace

oxa::objptr_t<web_site_control::IWebSiteControlFacadeSessionFactory>
CreateResponseSessionFactory(oxa::IServiceLocator* locator,
                             oxa::objptr_t<helpers::web_site_control::UrlWhiteList> whiteList)
{
    return oxa::MakeLocatorObject<web_site_control::IWebSiteControlFacadeSessionFactory, ResponseSessionFactory>(
        locator, std::move(whiteList));
}

} // namespace wz::arenix
