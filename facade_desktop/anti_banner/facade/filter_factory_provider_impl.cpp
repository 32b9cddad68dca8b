#include "facade_desktop/anti_banner/facade/filter_factory_provider_impl.h"

#include "facade_desktop/anti_banner/facade/decoding_ssl_filter.h"
#include "facade_desktop/anti_banner/facade/filter_factory.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

namespace wz::anti_banner_facade {

FilterFactoryProviderImpl::FilterFactoryProviderImpl(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t FilterFactoryProviderImpl::CreateFilterFactory(
    const FilterFactoryParameters& parameters,
    traffic_processing::protocollers::http::pipeline::IRequestFilterFactory** factory) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(parameters.urlAnalyzer != nullptr);
        oxa::Check(parameters.eventSink != nullptr);
        oxa::Check(factory != nullptr);
        *factory = anti_banner_facade::CreateFilterFactory(
                       Locator(), oxa::objptr_t<IAntiBannerUrlAnalyzer>(parameters.urlAnalyzer),
                       oxa::objptr_t<IEventSink>(parameters.eventSink))
                       .Detach();
    });
}

oxa::result_t
FilterFactoryProviderImpl::CreateSslFilter(traffic_processing::protocollers::ssl::IConnectionFilter** filter) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(filter != nullptr);
        *filter = CreateDecodingSslFilter(Locator()).Detach();
    });
}

} // namespace wz::anti_banner_facade
