#include "internal/helpers/block_page_link/block_page_link_filter.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "traffic_processing/http_message_factory.h"

namespace wz::helpers {

namespace http = traffic_processing::protocollers::http;

oxa::result_t BlockPageLinkFilter::OnLinkRequested(oxa::IObject* /*session*/, const oxa::string8_t* /*link*/,
                                                   http::IRequestMessageHeader* request,
                                                   http::IHttpMessage** response) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // The user's choice is kept first: even when the answer cannot be built, the next request
        // for the page passes.
        KeepUsersChoice();
        return oxa::GetInterface<http::IHttpMessageFactory>(Locator())->CreateMessageForUrl(request, m_pageUrl,
                                                                                            response);
    });
}

} // namespace wz::helpers
