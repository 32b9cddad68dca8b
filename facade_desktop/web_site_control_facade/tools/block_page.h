// The block page of the web site control filters, as both sides make it: the false-positive link
// (a token link of the factory's session filter when it has one, else a link filter of the
// custom-URL registry), the page of the feature's provider for the blocked URL, its verdict, the
// client and its user, and the whole response that carries the page. The caller hands the
// response to its controller. Any thread.
#pragma once

#include "facade_desktop/web_site_control_facade/tools/filter_context.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/http_message.h"
#include "wz/web_site_control/filter_factory_provider.h"
#include "wz/web_site_control/verdict.h"

#include <cstdint>

namespace wz::web_site_control {

// Whether `services` can make a page: the feedback, the page provider and a way to make links.
bool CanMakeBlockPage(const FilterServices& services) noexcept;

struct BlockedRequest
{
    // The user of the client, in SID text form.
    const oxa::string16_t& userId;
    // The request URL as the filters read it, for the link.
    const oxa::string8_t& url;
    // The session's 16-bit URL, for the page.
    const oxa::string16_t& pageUrl;
    std::uint32_t processId = 0;
    const Verdict& verdict;
};

// Throws when a step fails: the link's and the SID's failures, the provider's
// (CheckResultFailedException) and the message factory's. Call only when CanMakeBlockPage.
oxa::objptr_t<traffic_processing::protocollers::http::IHttpMessage>
MakeBlockPageResponse(oxa::IServiceLocator* locator, const FilterContext& context, const BlockedRequest& request,
                      traffic_processing::protocollers::http::IRequestMessageHeader* requestHeader);

} // namespace wz::web_site_control
