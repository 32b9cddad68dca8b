#include "internal/helpers/web_site_control/category_response_session.h"

#include "internal/helpers/web_site_control/response_lookup.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"

#include <utility>

namespace wz::helpers::web_site_control {
namespace {

namespace wcc = url_reputation::wcc;
using wz::web_site_control::IWebSiteControlFacadeSession;
using wz::web_site_control::IWebSiteControlFacadeSessionFactory;
using wz::web_site_control::ResponseInfo;

class CategoryResponseSessionFactory : public IWebSiteControlFacadeSessionFactory,
                                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IWebSiteControlFacadeSessionFactory>;

    explicit CategoryResponseSessionFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(oxa::objptr_t<UrlWhiteList> whiteList, ResponseSessionMaker makeSession)
    {
        m_whiteList = std::move(whiteList);
        m_makeSession = std::move(makeSession);
        m_analyzer = CreateAsyncAnalyzer(Locator(), url_reputation::AnalyzerMode::CacheAndCloud);
    }

    oxa::result_t CreateSession(const oxa::string16_t& /*userId*/, const ResponseInfo& response,
                                IWebSiteControlFacadeSession** session) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(session != nullptr);
            oxa::Check(*session == nullptr);
            if (m_whiteList != nullptr) {
                *session = CreateSessionIfWhiteListed(Locator(), Tracer(), *m_whiteList, response.url).Detach();
            }
            if (*session == nullptr) {
                *session = m_makeSession(Locator(), *m_analyzer, response).Detach();
            }
        });
    }

private:
    oxa::objptr_t<UrlWhiteList> m_whiteList;
    ResponseSessionMaker m_makeSession;
    oxa::objptr_t<wcc::ICloudAnalyzerAsync> m_analyzer;
};

} // namespace

CategoryResponseSession::CategoryResponseSession(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t
CategoryResponseSession::OnContentData(const traffic_processing::protocollers::http::ByteRange* /*chunk*/) noexcept
{
    return oxa::result::Ok;
}

oxa::result_t CategoryResponseSession::OnContentEnd() noexcept
{
    return oxa::result::Ok;
}

void CategoryResponseSession::StartLookup(wcc::ICloudAnalyzerAsync& analyzer, const oxa::string8_t& url,
                                          std::unique_ptr<ICategoryRule> rule)
{
    m_notifier = StartCloudLookup(Locator(), analyzer, url, std::move(rule));
}

bool CategoryResponseSession::TakeVerdict(InternalVerdict& decided)
{
    return m_notifier->TakeVerdict(decided);
}

oxa::objptr_t<IWebSiteControlFacadeSessionFactory>
CreateCategoryResponseSessionFactory(oxa::IServiceLocator* locator, oxa::objptr_t<UrlWhiteList> whiteList,
                                     ResponseSessionMaker makeSession)
{
    return oxa::MakeLocatorObject<IWebSiteControlFacadeSessionFactory, CategoryResponseSessionFactory>(
        locator, std::move(whiteList), std::move(makeSession));
}

} // namespace wz::helpers::web_site_control
