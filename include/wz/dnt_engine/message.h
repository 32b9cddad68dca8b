// An HTTP message as the tracking-protection engine sees it: the module's proxies over the
// pipeline's header and session controller of one exchange. The proxies are not counted and live
// only during the engine call they are handed to; the engine keeps none of them. The calls come on
// the thread of that call.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "traffic_processing/http_message.h"

#include <cstdint>

namespace wz::dnt_engine {

// The request line in the pipeline's order; `method` is the request method.
struct RequestFirstLine
{
    oxa::string8_t target;
    oxa::string8_t method;
    oxa::string8_t version;
};

struct ResponseFirstLine
{
    oxa::string8_t version;
    std::uint16_t statusCode = 0;
    oxa::string8_t reason;
};

// Slots 3 to 10 are the pipeline header's own, with its arguments and answers.
struct IMessageHeader : oxa::IObject
{
    virtual oxa::result_t SetField(const oxa::string8_t& name, const oxa::string8_t& value) noexcept = 0;
    virtual oxa::result_t RemoveField(const oxa::string8_t& name) noexcept = 0;
    virtual oxa::result_t Reserved5() noexcept = 0;
    virtual oxa::result_t GetField(const oxa::string8_t& name, oxa::string8_t* value) noexcept = 0;
    virtual oxa::result_t Reserved7() noexcept = 0;
    virtual oxa::result_t Reserved8() noexcept = 0;
    virtual oxa::result_t Reserved9() noexcept = 0;
    virtual oxa::result_t Reserved10() noexcept = 0;
};

struct IRequestMessageHeader : IMessageHeader
{
    static constexpr oxa::iid_t Iid = 0x0304730B;

    // Slot 11.
    virtual oxa::result_t GetFirstLine(RequestFirstLine* line) noexcept = 0;
    // Slot 12: `target` becomes the request target; the method and version stay.
    virtual oxa::result_t SetFirstLine(const oxa::string8_t& target) noexcept = 0;
};

struct IResponseMessageHeader : IMessageHeader
{
    static constexpr oxa::iid_t Iid = 0x1890865B;

    // Slot 11.
    virtual oxa::result_t GetFirstLine(ResponseFirstLine* line) noexcept = 0;
};

// The exchange's controller. On the request side ReplaceMessage answers the client with the
// message and asks no server; on the response side the message replaces the server's, and a
// response that can no longer be replaced is 0x80000040. The two faces differ in the message
// they make: a refusal that is not cached, or a success.
struct IHttpSessionController : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xA4F1381F;

    // Slot 3.
    virtual oxa::result_t ReplaceMessage(const oxa::string8_t& contentType,
                                         const traffic_processing::protocollers::http::ByteRange& body) noexcept = 0;
};

struct IHttpSessionController2 : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x977942C0;

    // Slot 3.
    virtual oxa::result_t ReplaceMessage(const oxa::string8_t& contentType,
                                         const traffic_processing::protocollers::http::ByteRange& body) noexcept = 0;
};

} // namespace wz::dnt_engine
