/*
 * Gathers the services that the filters share into one immutable bundle, going through the custom
 * URL processor to reach its registry. Any failure throws, so a bundle that exists is complete.
 */
#include "facade_desktop/anti_phishing/http/common/services.h"

#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

namespace wz::anti_phishing {
namespace {

namespace custom_url_processor = traffic_processing::protocollers::http::custom_url_processor;

oxa::objptr_t<custom_url_processor::IUrlFilterRegistry> GetCustomUrlRegistry(oxa::IServiceLocator* locator)
{
    const auto processor = oxa::GetInterface<custom_url_processor::ICustomUrlProcessor>(locator);
    oxa::objptr_t<custom_url_processor::IUrlFilterRegistry> registry;
    oxa::CheckResult(processor->GetRegistry(registry.Receive()));
    // Success with a null registry is refused here, so that users of the bundle can call the
    // registry without testing it. The processor itself is needed just for this call and is
    // released on return.
    oxa::Check(static_cast<bool>(registry));
    return registry;
}

} // namespace

std::shared_ptr<const Services> CreateServices(oxa::IServiceLocator* locator)
{
    // The members are initialized, and so fetched, in order.
    return std::make_shared<const Services>(Services{oxa::GetInterface<ITemporaryWhiteUrls>(locator),
                                                     GetCustomUrlRegistry(locator),
                                                     wz::helpers::ServiceBundle(locator)});
}

} // namespace wz::anti_phishing
