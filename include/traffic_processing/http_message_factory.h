// The host's HTTP message factory: whole messages that filters put in place of a request's answer
// or of a response. The host composes the status line and the headers; the module gives the body
// and its content type. Any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "traffic_processing/http_message.h"

#include <cstdint>

namespace traffic_processing::protocollers::http {

struct IHttpMessageFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xEA3A624C;

    // Slot 3: a response that refuses the request (403), not to be cached.
    virtual oxa::result_t CreateResponse(IRequestMessageHeader* request, const char* contentType, const ByteRange* body,
                                         IHttpMessage** response) noexcept = 0;
    // Slot 4: a response that sends the client to `url` (302). A URL holding CR or LF is refused.
    virtual oxa::result_t CreateMessageForUrl(IRequestMessageHeader* request, const oxa::string8_t& url,
                                              IHttpMessage** response) noexcept = 0;
    // Slot 5: a successful response (200) that may be cached for `maxAge` seconds.
    virtual oxa::result_t CreateResponseEx(IRequestMessageHeader* request, const char* contentType,
                                           std::uint32_t maxAge, const ByteRange* body,
                                           IHttpMessage** response) noexcept = 0;
};

} // namespace traffic_processing::protocollers::http
