// An HTTP message as the host's pipeline hands it to filters: its header, the URL of its request
// and the message objects that filters put in place of a message. The objects belong to the host;
// a filter reaches them through its session and holds them no longer than the exchange.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::helpers {

// The request line of a message header, in the host's order: the request target, the method, the
// protocol version. Filters read the method alone.
struct SessionInformation
{
    oxa::string8_t target;
    oxa::string8_t method;
    oxa::string8_t version;
};

} // namespace wz::helpers

namespace traffic_processing::protocollers::http {

// A body: the bytes from `begin` up to, not including, `end`.
struct ByteRange
{
    const std::uint8_t* begin = nullptr;
    const std::uint8_t* end = nullptr;
};

// The status line of a response header.
struct StatusLine
{
    oxa::string8_t version;
    std::uint16_t statusCode = 0;
    oxa::string8_t reason;
};

// Field names are compared without regard to case. A header changes only before it has gone out.
struct IMessageHeader : oxa::IObject
{
    // Slot 3: sets the field `name` to `value`, replacing every field of that name.
    virtual oxa::result_t SetField(const oxa::string8_t& name, const oxa::string8_t& value) noexcept = 0;
    // Slot 4: removes every field `name`; 0x8000004C when there is none.
    virtual oxa::result_t RemoveField(const oxa::string8_t& name) noexcept = 0;
    virtual oxa::result_t Reserved5() noexcept = 0;
    // Slot 6: the value of the field `name`; 0x8000004C when the header has none.
    virtual oxa::result_t GetField(const oxa::string8_t& name, oxa::string8_t* value) noexcept = 0;
    virtual oxa::result_t Reserved7() noexcept = 0;
    virtual oxa::result_t Reserved8() noexcept = 0;
    virtual oxa::result_t Reserved9() noexcept = 0;
    virtual oxa::result_t Reserved10() noexcept = 0;
};

struct IRequestMessageHeader : IMessageHeader
{
    // Slot 11.
    virtual oxa::result_t GetRequestLine(wz::helpers::SessionInformation* line) noexcept = 0;
    // Slot 12.
    virtual oxa::result_t SetRequestLine(const wz::helpers::SessionInformation& line) noexcept = 0;
};

struct IResponseMessageHeader : IMessageHeader
{
    // Slot 11.
    virtual oxa::result_t GetStatusLine(StatusLine* line) noexcept = 0;
};

// A whole message that a filter puts in place of the one on its way, made by the host's message
// factory. The module only hands it on.
struct IHttpMessage : oxa::IObject
{};

// The URL of a request.
struct IRequestUrl : oxa::IObject
{
    // Slot 3: the URL as filters analyse it.
    virtual oxa::result_t GetUrl(oxa::string8_t* url) noexcept = 0;
    // Slot 4: the URL as it is reported.
    virtual oxa::result_t GetUrlString(oxa::string8_t* url) noexcept = 0;
    // Slot 5: the URL in UTF-16.
    virtual oxa::result_t GetUrlW(oxa::string16_t* url) noexcept = 0;
};

} // namespace traffic_processing::protocollers::http
