/*
 * Checks its inputs before touching the host, then gathers what the filters share into one
 * immutable, reference-counted object.
 */
#include "facade_desktop/web_site_control_facade/tools/filter_context.h"

#include "facade_desktop/web_site_control_facade/links/block_page_links.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "traffic_processing/http_message_factory.h"

#include <utility>

namespace wz::web_site_control {

std::shared_ptr<const FilterContext> MakeFilterContext(oxa::IServiceLocator* locator, const FilterServices& services,
                                                       oxa::objptr_t<app_ctrl::IProcessMonitor> processMonitor,
                                                       std::shared_ptr<const EncryptionService> encryption)
{
    oxa::Check(static_cast<bool>(processMonitor));
    oxa::Check(encryption != nullptr);
    // With both set, MakeFalsePositiveLink would use the link maker and ignore the registry, so
    // the ambiguous pair is refused here.
    oxa::Check(!services.urlFilterRegistry || !services.sessionFilterHost);

    auto messageFactory = oxa::GetInterface<traffic_processing::protocollers::http::IHttpMessageFactory>(locator);
    oxa::objptr_t<traffic_processing::protocollers::http::custom_url_processor::ILinkMaker> linkMaker;
    // Registration comes after the checks and the factory lookup, so their failures leave no
    // filter registered. It must also precede the move of `encryption` below, which empties the
    // pointer.
    if (services.sessionFilterHost) {
        linkMaker = RegisterSessionFilter(locator, *services.sessionFilterHost, services.verdictFeedback, encryption);
    }
    return std::make_shared<const FilterContext>(
        FilterContext{services, wz::http::HttpResponseGenerator(std::move(messageFactory)), std::move(processMonitor),
                      std::move(encryption), std::move(linkMaker)});
}

} // namespace wz::web_site_control
