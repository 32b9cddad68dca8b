#include "facade_desktop/harmful_monitor/ssl_filter.h"

#include "antimalware/nbx_facade/ssl_connection_filter.h"
#include "internal/helpers/tls/decode_decision_filter.h"
#include "internal/oxa/object_client.h"

namespace wz::harmful {

oxa::objptr_t<traffic_processing::protocollers::ssl::IConnectionFilterFactory>
CreateSslFilterFactory(oxa::IServiceLocator* locator)
{
    return helpers::tls::CreateDecodeDecisionFilterFactory(
        locator, oxa::GetInterface<antimalware::nbx_facade::ISslConnectionFilter>(locator),
        helpers::tls::ActionTrace::Traced);
}

} // namespace wz::harmful
