#include "facade_desktop/arenix/response_session.h"

#include "facade_desktop/arenix/arenix_rule.h"
#include "internal/helpers/web_site_control/category_response_session.h"
#include "internal/helpers/web_site_control/missed_detect_blocker.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "oxa/result.h"

#include <utility>

namespace wz::arenix {
namespace {

namespace wcc = url_reputation::wcc;
namespace wsc = helpers::web_site_control;
using web_site_control::IWebSiteControlFacadeSession;
using web_site_control::ResponseInfo;
using web_site_control::Verdict;

class ResponseSession : public wsc::CategoryResponseSession
{
public:
    explicit ResponseSession(oxa::IServiceLocator* locator) : CategoryResponseSession(locator)
    {}

    // Starts the lookup of the response's URL. A response without a content blocker, or with an
    // empty URL, fails a check.
    void Initialize(wcc::ICloudAnalyzerAsync& analyzer, const ResponseInfo& response)
    {
        auto missed = wsc::CreateMissedDetectBlocker(Locator(), response);
        StartLookup(analyzer, response.url,
                    CreateArenixRule(oxa::objptr_t<oxa::ITracer>(Tracer()), response.url, response.processId,
                                     std::move(missed)));
    }

    oxa::result_t GetVerdict(Verdict& verdict) noexcept override
    {
        // A verdict that cannot be made is no verdict yet: the response goes on undecided.
        wsc::InternalVerdict decided;
        bool taken = false;
        const oxa::result_t code = oxa::AtBoundary(Tracer(), [&] { taken = TakeVerdict(decided); });
        verdict = oxa::Succeeded(code) && taken ? decided.verdict : Verdict{};
        return oxa::result::Ok;
    }
};

} // namespace

oxa::objptr_t<web_site_control::IWebSiteControlFacadeSessionFactory>
CreateResponseSessionFactory(oxa::IServiceLocator* locator,
                             oxa::objptr_t<helpers::web_site_control::UrlWhiteList> whiteList)
{
    oxa::Check(whiteList != nullptr);
    return wsc::CreateCategoryResponseSessionFactory(
        locator, std::move(whiteList),
        [](oxa::IServiceLocator* sessionLocator, wcc::ICloudAnalyzerAsync& analyzer, const ResponseInfo& response) {
            return oxa::MakeLocatorObject<IWebSiteControlFacadeSession, ResponseSession>(sessionLocator, analyzer,
                                                                                         response);
        });
}

} // namespace wz::arenix
