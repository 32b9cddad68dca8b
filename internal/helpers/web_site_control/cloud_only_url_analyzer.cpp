#include "internal/helpers/web_site_control/cloud_only_url_analyzer.h"

#include "internal/helpers/web_site_control/verdicts.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace wz::helpers::web_site_control {
namespace {

namespace wcc = url_reputation::wcc;
using wz::web_site_control::RequestInfo;
using wz::web_site_control::Verdict;
using wz::web_site_control::VerdictReason;

// The notifier of a request whose answer only fills the cache: nobody waits for any outcome.
class FakeCloudResponseNotifier : public wcc::IResponseNotifier,
                                  public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wcc::IResponseNotifier>;

    oxa::result_t OnResponseReceived(const wcc::Response& /*answer*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t OnBatchResponseReceived(const oxa::types::vector_t<wcc::Response>& /*answers*/) noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t OnRequestCancelled() noexcept override
    {
        return oxa::result::Ok;
    }
    oxa::result_t OnRequestFailed(oxa::result_t /*code*/) noexcept override
    {
        return oxa::result::Ok;
    }
};

class WebSiteControlCloudOnlyUrlAnalyzer : public wz::web_site_control::IWebSiteControlUrlAnalyzer,
                                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::web_site_control::IWebSiteControlUrlAnalyzer>;

    explicit WebSiteControlCloudOnlyUrlAnalyzer(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize()
    {
        const auto factory = oxa::GetInterface<wcc::ICloudAnalyzerFactory>(Locator());
        const oxa::result_t created =
            factory->CreateAsyncAnalyzer(url_reputation::AnalyzerMode::CloudOnly, m_analyzer.Receive());
        if (oxa::Failed(created)) {
            // A failed call hands out no reference, whatever it left in the pointer.
            m_analyzer.Detach();
            oxa::CheckResult(created);
        }
    }

    // The user does not matter: the cloud knows sites, not users.
    oxa::result_t Analyze(const oxa::string16_t& /*userId*/, const RequestInfo& request,
                          Verdict& verdict) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            const oxa::string16_t url = text::ToUtf16(request.url);
            oxa::Check(!url.empty());
            SendCloudRequestNoAnswer(*m_analyzer, url);
            verdict = MakeAllowVerdict(VerdictReason::WhiteList);
        });
    }

private:
    oxa::objptr_t<wcc::ICloudAnalyzerAsync> m_analyzer;
};

} // namespace

void SendCloudRequestNoAnswer(wcc::ICloudAnalyzerAsync& analyzer, const oxa::string16_t& url)
{
    const auto notifier = oxa::CreateObject<wcc::IResponseNotifier, FakeCloudResponseNotifier>(nullptr);
    url_reputation::IAsyncRequest* request = nullptr;
    const oxa::result_t started = analyzer.AnalyzeAsync(url, notifier.Get(), &request);
    oxa::CheckResult(started);
    // Letting go of the request does not cancel it: the answer still fills the cache.
    oxa::objptr_t<url_reputation::IAsyncRequest>::Adopt(request).Reset();
}

oxa::objptr_t<wz::web_site_control::IWebSiteControlUrlAnalyzer>
CreateCloudOnlyUrlAnalyzer(oxa::IServiceLocator* locator)
{
    return oxa::MakeLocatorObject<wz::web_site_control::IWebSiteControlUrlAnalyzer, WebSiteControlCloudOnlyUrlAnalyzer>(
        locator);
}

} // namespace wz::helpers::web_site_control
