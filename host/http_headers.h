// The two message headers of an exchange, as filters read and change them through their
// sessions. Fields keep their order; names compare without regard to case. A header changes only
// until it has gone to its receiver: from then on SetField, RemoveField and SetRequestLine answer
// 0x8000006A. The exchange that made a header sends it; any thread may read it.
#pragma once

#include "host/http_common.h"
#include "internal/oxa/object_base.h"
#include "oxa/string.h"
#include "traffic_processing/http_message.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace wz::host {

struct RequestLine
{
    std::string target;
    std::string method;
    std::string version;
};

struct ResponseLine
{
    std::string version;
    std::uint16_t statusCode = 0;
    std::string reason;
};

// The fields of a header, slots 3 to 10.
template <class I>
class HeaderFieldsBase : public I
{
public:
    explicit HeaderFieldsBase(HeaderFields fields) : m_fields(std::move(fields))
    {}

    oxa::result_t SetField(const oxa::string8_t& name, const oxa::string8_t& value) noexcept override;
    oxa::result_t RemoveField(const oxa::string8_t& name) noexcept override;
    oxa::result_t Reserved5() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t GetField(const oxa::string8_t& name, oxa::string8_t* value) noexcept override;
    oxa::result_t Reserved7() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved8() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved9() noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Reserved10() noexcept override
    {
        return oxa::result::NotImplemented;
    }

protected:
    ~HeaderFieldsBase() = default;

    mutable std::mutex m_mutex;
    HeaderFields m_fields;
    bool m_sent = false;
};

class RequestHeader : public HeaderFieldsBase<traffic_processing::protocollers::http::IRequestMessageHeader>,
                      public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                      oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::http::IRequestMessageHeader>;

    RequestHeader(RequestLine line, HeaderFields fields);

    oxa::result_t GetRequestLine(wz::helpers::SessionInformation* line) noexcept override;
    oxa::result_t SetRequestLine(const wz::helpers::SessionInformation& line) noexcept override;

    // The header as it goes to the server ("GET http://example.com/ HTTP/1.1"); it changes no
    // more.
    HttpMessageText Send();

private:
    RequestLine m_line;
};

class ResponseHeader : public HeaderFieldsBase<traffic_processing::protocollers::http::IResponseMessageHeader>,
                       public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::http::IResponseMessageHeader>;

    ResponseHeader(ResponseLine line, HeaderFields fields);

    oxa::result_t GetStatusLine(traffic_processing::protocollers::http::StatusLine* line) noexcept override;

    // The header as it goes to the client ("HTTP/1.1 200 OK"); it changes no more.
    HttpMessageText Send();

private:
    const ResponseLine m_line;
};

} // namespace wz::host
