#include "facade_desktop/anti_banner/facade/filter_factory.h"

#include "app_ctrl/process_culture.h"
#include "app_ctrl/process_monitor.h"
#include "internal/helpers/pipeline/session_admission.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "wz/anti_banner_facade/response_provider.h"

#include <utility>

namespace wz::anti_banner_facade {

namespace pipeline = traffic_processing::protocollers::http::pipeline;

FilterFactoryImpl::FilterFactoryImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void FilterFactoryImpl::Initialize(oxa::objptr_t<IAntiBannerUrlAnalyzer> urlAnalyzer,
                                   oxa::objptr_t<IEventSink> eventSink)
{
    wz::helpers::ServiceBundle processServices(Locator());
    auto responseServiceProvider = oxa::GetInterface<IResponseServiceProvider>(Locator());
    m_services.emplace(FilterServices{std::move(urlAnalyzer), std::move(eventSink), std::move(processServices),
                                      std::move(responseServiceProvider)});
}

oxa::result_t FilterFactoryImpl::CreateFilter(pipeline::IRequestFilterSession* session,
                                              pipeline::IFilter** filter) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(session != nullptr);
        oxa::Check(filter != nullptr);
        // The host's trust in a URL does not exempt it from the filter lists.
        if (wz::helpers::IsSessionIgnored(session, wz::helpers::TrustedUrlRule::Ignored)) {
            return pipeline::SessionIgnored;
        }
        *filter = anti_banner_facade::CreateFilter(Locator(), session, *m_services).Detach();
        return pipeline::FilterCreated;
    });
}

oxa::objptr_t<pipeline::IRequestFilterFactory> CreateFilterFactory(oxa::IServiceLocator* locator,
                                                                   oxa::objptr_t<IAntiBannerUrlAnalyzer> urlAnalyzer,
                                                                   oxa::objptr_t<IEventSink> eventSink)
{
    return oxa::MakeLocatorObject<pipeline::IRequestFilterFactory, FilterFactoryImpl>(locator, std::move(urlAnalyzer),
                                                                                      std::move(eventSink));
}

} // namespace wz::anti_banner_facade
