/*
 * Judges one web response by the categories of its URL. The factory makes a ResponseSession for
 * the response, Initialize starts the lookup with an adware rule, and GetVerdict fetches the
 * outcome from the base class through TakeVerdict. A final Deny is reported as blocked at the
 * moment it is handed out.
 */
#include "facade_desktop/adware_http_blocker/response_session.h"

#include "facade_desktop/adware_http_blocker/adware_rule.h"
#include "internal/helpers/web_site_control/category_response_session.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace wz::adware {
namespace {

namespace wcc = url_reputation::wcc;
namespace wsc = wz::helpers::web_site_control;
using web_site_control::IWebSiteControlFacadeSession;
using web_site_control::RecommendedAction;
using web_site_control::ResponseInfo;
using web_site_control::Verdict;

class ResponseSession : public wsc::CategoryResponseSession
{
public:
    explicit ResponseSession(oxa::IServiceLocator* locator) : CategoryResponseSession(locator)
    {}

    // Starts the lookup of the response's URL; an empty URL fails a check.
    void Initialize(wcc::ICloudAnalyzerAsync& analyzer, BlockerServices services, const ResponseInfo& response)
    {
        // Both members have to be filled before the rule is made, since it gets its own copies of
        // them. With those it can report a late answer without reading this session's fields.
        m_services = std::move(services);
        m_site = {response.url, response.referer, response.hostAddress, response.processId};
        StartLookup(analyzer, response.url, CreateAdwareRule(m_services, m_site));
    }

    oxa::result_t GetVerdict(Verdict& verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            wsc::InternalVerdict decided;
            if (!TakeVerdict(decided)) {
                // There is no decision to take, so the caller's verdict is reset to the default
                // one and nothing is reported.
                verdict = Verdict{};
                return;
            }
            verdict = decided.verdict;
            // The verdict is written before the report. Should the report throw, the method
            // returns a failure code, but `verdict` already holds the Deny. An allow is not
            // reported.
            if (verdict.serviceVerdict.isFinal && verdict.serviceVerdict.recommendedAction == RecommendedAction::Deny) {
                helpers::SendEventsAndStatsOnBlocked(m_services, m_site);
            }
        });
    }

private:
    BlockerServices m_services;
    BlockedSite m_site;
};

} // namespace

oxa::objptr_t<web_site_control::IWebSiteControlFacadeSessionFactory>
CreateResponseSessionFactory(oxa::IServiceLocator* locator, BlockerServices services)
{
    // No white list: every response is looked at.
    return wsc::CreateCategoryResponseSessionFactory(
        locator, nullptr,
        [services = std::move(services)](oxa::IServiceLocator* sessionLocator, wcc::ICloudAnalyzerAsync& analyzer,
                                         const ResponseInfo& response) {
            // The lambda is not mutable, so its captured services are const and are copied into
            // each session. Calls on several threads therefore only read the shared copy.
            return oxa::MakeLocatorObject<IWebSiteControlFacadeSession, ResponseSession>(sessionLocator, analyzer,
                                                                                         services, response);
        });
}

} // namespace wz::adware
