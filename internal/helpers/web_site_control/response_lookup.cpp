#include "internal/helpers/web_site_control/response_lookup.h"

#include "internal/helpers/web_site_control/allowed_session.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "wz/url_reputation/async_request.h"

#include <utility>

namespace wz::helpers::web_site_control {

namespace wcc = url_reputation::wcc;

oxa::objptr_t<wcc::ICloudAnalyzerAsync> CreateAsyncAnalyzer(oxa::IServiceLocator* locator,
                                                            url_reputation::AnalyzerMode mode)
{
    const auto factory = oxa::GetInterface<wcc::ICloudAnalyzerFactory>(locator);
    oxa::objptr_t<wcc::ICloudAnalyzerAsync> analyzer;
    oxa::CheckResult(factory->CreateAsyncAnalyzer(mode, analyzer.Receive()));
    oxa::Check(analyzer != nullptr);
    return analyzer;
}

oxa::objptr_t<wz::web_site_control::IWebSiteControlFacadeSession>
CreateSessionIfWhiteListed(oxa::IServiceLocator* locator, oxa::ITracer* tracer, const UrlWhiteList& whiteList,
                           const oxa::string8_t& url)
{
    if (!whiteList.Contains(url)) {
        return {};
    }
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, "Url = ", url, " is whitelisted, allowed session is created");
    return CreateAllowedSession(locator);
}

oxa::objptr_t<CloudResponseNotifier> StartCloudLookup(oxa::IServiceLocator* locator, wcc::ICloudAnalyzerAsync& analyzer,
                                                      const oxa::string8_t& url, std::unique_ptr<ICategoryRule> rule)
{
    auto notifier = CloudResponseNotifier::Create(locator, url, std::move(rule));
    oxa::Check(!url.empty());
    oxa::objptr_t<url_reputation::IAsyncRequest> request;
    oxa::CheckResult(analyzer.AnalyzeAsync(text::ToUtf16(url), notifier.Get(), request.Receive()));
    return notifier;
}

} // namespace wz::helpers::web_site_control
