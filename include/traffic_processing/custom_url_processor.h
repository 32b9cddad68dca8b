// Links that lead back into the module: a block page's "open anyway" link, say. The host makes a
// link for a filter object; when the client requests it, the host hands that request to the
// filter alone, which answers with a whole message. The host keeps its newest links and calls
// the filters on its own threads.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "traffic_processing/http_message.h"

#include <cstdint>

namespace traffic_processing::protocollers::http::custom_url_processor {

struct IUrlFilter : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xDA8E664E;

    // Slot 3: the link was requested. `session` and `link` are the host's; `request` is the
    // request's header, for the message factory.
    virtual oxa::result_t OnLinkRequested(oxa::IObject* session, const oxa::string8_t* link,
                                          IRequestMessageHeader* request, IHttpMessage** response) noexcept = 0;
};

// A filter that serves every link made with one link maker, each carrying its own token.
struct ISessionFilter : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xE1C279FD;

    // Slot 3: a link with `token` was requested by the client process `processId`.
    virtual oxa::result_t OnLinkRequested(oxa::IObject* session, const oxa::string8_t& token, std::uint32_t processId,
                                          IRequestMessageHeader* request, IHttpMessage** response) noexcept = 0;
};

struct IUrlFilterRegistry : oxa::IObject
{
    // Slot 3: a link for `filter`, made for the page of `url`.
    virtual oxa::result_t RegisterUrlFilter(const oxa::string8_t& url, IUrlFilter* filter,
                                            oxa::string8_t* link) noexcept = 0;
    virtual oxa::result_t Reserved4() noexcept = 0;
    // Slot 5: a link for `filter`.
    virtual oxa::result_t RegisterFilter(IUrlFilter* filter, oxa::string8_t* link) noexcept = 0;
};

struct ICustomUrlProcessor : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xD4A2AB39;

    virtual oxa::result_t GetRegistry(IUrlFilterRegistry** registry) noexcept = 0;
};

// Makes the links of one session filter. Releasing it ends the filter's registration.
struct ILinkMaker : oxa::IObject
{
    // Slot 3: a link for the page of `url` that carries `token`.
    virtual oxa::result_t MakeLink(const oxa::string8_t& url, const oxa::string8_t& token,
                                   oxa::string8_t* link) noexcept = 0;
};

struct ISessionFilterHost : oxa::IObject
{
    // Slot 3: the host holds `filter` until `linkMaker` is released.
    virtual oxa::result_t RegisterSessionFilter(ISessionFilter* filter, ILinkMaker** linkMaker) noexcept = 0;
};

} // namespace traffic_processing::protocollers::http::custom_url_processor
