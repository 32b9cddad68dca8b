#include "internal/helpers/web_site_control/category_blocker_registration.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "traffic_processing/custom_url_processor.h"

namespace wz::helpers::web_site_control {

namespace pipeline = traffic_processing::protocollers::http::pipeline;
namespace custom_url_processor = traffic_processing::protocollers::http::custom_url_processor;

oxa::objptr_t<custom_url_processor::IUrlFilterRegistry> GetUrlFilterRegistry(oxa::IServiceLocator* locator)
{
    const auto processor = oxa::GetInterface<custom_url_processor::ICustomUrlProcessor>(locator);
    custom_url_processor::IUrlFilterRegistry* registry = nullptr;
    oxa::CheckResult(processor->GetRegistry(&registry));
    auto held = oxa::objptr_t<custom_url_processor::IUrlFilterRegistry>::Adopt(registry);
    oxa::Check(static_cast<bool>(held));
    return held;
}

CategoryBlockerRegistration::CategoryBlockerRegistration(oxa::IServiceLocator* locator, const BlockerFilters& filters)
{
    const auto provider = oxa::GetInterface<wz::web_site_control::IFilterFactoryProvider>(locator);

    pipeline::IRequestFilterFactory* requestFactory = nullptr;
    oxa::CheckResult(provider->CreateRequestFilterFactory(&filters.options, &filters.services, filters.analyzer.Get(),
                                                          &requestFactory));
    const auto requests = oxa::objptr_t<pipeline::IRequestFilterFactory>::Adopt(requestFactory);
    pipeline::IResponseFilterFactory* responseFactory = nullptr;
    oxa::CheckResult(provider->CreateResponseFilterFactory(&filters.options, &filters.services, filters.sessions.Get(),
                                                           &responseFactory));
    const auto responses = oxa::objptr_t<pipeline::IResponseFilterFactory>::Adopt(responseFactory);

    pipeline::SslFilterBinding binding = filters.tlsBinding;
    binding.present = true;
    const auto service = oxa::GetInterface<pipeline::IHttpPipelineService>(locator);
    m_request.emplace(service, filters.requestDescriptor, requests.Get(), binding);
    m_response.emplace(service, filters.responseDescriptor, responses.Get(), binding);
}

} // namespace wz::helpers::web_site_control
