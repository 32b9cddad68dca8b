#include "internal/helpers/web_site_control/category_monitor.h"

#include "internal/helpers/web_site_control/cloud_only_url_analyzer.h"
#include "internal/helpers/web_site_control/content_blocker_factory.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"
#include "wz/url_processing/url.h"

namespace wz::helpers::web_site_control {

void RegisterCategoryMonitor(oxa::IServiceLocator* locator, oxa::ITracer* tracer, const CategoryMonitorFilters& filters,
                             std::optional<CategoryBlockerRegistration>& registration)
{
    const auto whiteList = UrlWhiteList::Create(
        locator, tracer, oxa::GetInterface<services::url_processing::IUrlMatcherFactory>(locator).Get());

    BlockerFilters blocker;
    blocker.services.urlFilterRegistry = GetUrlFilterRegistry(locator);
    blocker.services.responseProvider = filters.createBlockPage();
    blocker.services.verdictFeedback = oxa::objptr_t<wz::web_site_control::IVerdictFeedback>(whiteList.Get());
    blocker.services.contentBlockerFactory = CreateContentBlockerFactory(locator);
    blocker.options = filters.options;
    blocker.analyzer = CreateCloudOnlyUrlAnalyzer(locator);
    blocker.sessions = filters.createResponseSessions(whiteList);
    blocker.requestDescriptor = filters.requestDescriptor;
    blocker.responseDescriptor = filters.responseDescriptor;
    blocker.tlsBinding = {filters.createSslFilter(), filters.sslFilterId, filters.sslFilterValue, true};

    oxa::tracer::Trace(tracer, oxa::trace_level::Info, "Register filters... begin");
    registration.emplace(locator, blocker);
    oxa::tracer::Trace(tracer, oxa::trace_level::Info, "Register filters... done");
}

} // namespace wz::helpers::web_site_control
