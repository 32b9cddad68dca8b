#include "host/http_message_factory.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "oxa/string.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace wz::host {

namespace http = traffic_processing::protocollers::http;

namespace {

// How the pipeline knows its own messages: an interface that only this host's messages answer.
struct IHostMessage : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x4D5E1A07;

    virtual const HttpMessageText& Contents() const noexcept = 0;
};

class HostMessage : public http::IHttpMessage,
                    public IHostMessage,
                    public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                    oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<http::IHttpMessage, IHostMessage>;

    explicit HostMessage(HttpMessageText contents) : m_contents(std::move(contents))
    {}

    const HttpMessageText& Contents() const noexcept override
    {
        return m_contents;
    }

private:
    const HttpMessageText m_contents;
};

constexpr std::uint16_t Forbidden = 403;
constexpr std::uint16_t Success = 200;
constexpr std::uint16_t Found = 302;

std::string StatusText(std::uint16_t statusCode)
{
    switch (statusCode) {
    case Forbidden:
        return "Forbidden";
    case Success:
        return "OK";
    default:
        return "Found";
    }
}

// The version of the request that the message answers.
oxa::result_t VersionOf(http::IRequestMessageHeader* request, std::string& version)
{
    if (request == nullptr) {
        return oxa::result::InvalidArgument;
    }
    wz::helpers::SessionInformation line;
    const oxa::result_t read = request->GetRequestLine(&line);
    version = line.version.view();
    return read;
}

oxa::result_t BodyOf(const http::ByteRange* range, std::string& body)
{
    if (range == nullptr || (range->begin == nullptr) != (range->end == nullptr) || range->end < range->begin) {
        return oxa::result::InvalidArgument;
    }
    body.assign(range->begin, range->end);
    return oxa::result::Ok;
}

// A page's body with its type, its length and how long it may be kept.
oxa::result_t FillPage(HttpMessageText& message, const char* contentType, const http::ByteRange* body,
                       std::string cacheControl)
{
    if (contentType == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (const oxa::result_t read = BodyOf(body, message.body); oxa::Failed(read)) {
        return read;
    }
    message.fields = {{"Content-Type", contentType},
                      {"Content-Length", std::to_string(message.body.size())},
                      {"Cache-Control", std::move(cacheControl)}};
    return oxa::result::Ok;
}

class MessageFactory : public http::IHttpMessageFactory,
                       public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<http::IHttpMessageFactory>;

    explicit MessageFactory(std::shared_ptr<const HostCallFailures> failures) : m_failures(std::move(failures))
    {}

    oxa::result_t CreateResponse(http::IRequestMessageHeader* request, const char* contentType,
                                 const http::ByteRange* body, http::IHttpMessage** response) noexcept override
    {
        return Make(
            request, response,
            [&](HttpMessageText& message) { return FillPage(message, contentType, body, "no-store"); }, Forbidden);
    }

    oxa::result_t CreateMessageForUrl(http::IRequestMessageHeader* request, const oxa::string8_t& url,
                                      http::IHttpMessage** response) noexcept override
    {
        return Make(
            request, response,
            [&](HttpMessageText& message) {
                // A line break would end the Location field and let the URL write fields of its own.
                if (url.view().find_first_of("\r\n") != std::string_view::npos) {
                    return oxa::result::InvalidArgument;
                }
                message.fields = {{"Location", std::string(url.view())}, {"Content-Length", "0"}};
                return oxa::result::Ok;
            },
            Found);
    }

    oxa::result_t CreateResponseEx(http::IRequestMessageHeader* request, const char* contentType, std::uint32_t maxAge,
                                   const http::ByteRange* body, http::IHttpMessage** response) noexcept override
    {
        return Make(
            request, response,
            [&](HttpMessageText& message) {
                return FillPage(message, contentType, body, "max-age=" + std::to_string(maxAge));
            },
            Success);
    }

private:
    // A message of `statusCode` whose fields and body `fill` gives.
    template <class Fill>
    oxa::result_t Make(http::IRequestMessageHeader* request, http::IHttpMessage** response, Fill fill,
                       std::uint16_t statusCode) noexcept
    {
        if (response == nullptr) {
            return oxa::result::InvalidArgument;
        }
        *response = nullptr;
        if (const oxa::result_t failure = m_failures->Failure(HostCall::CreateMessage); oxa::Failed(failure)) {
            return failure;
        }
        if (HostCallFaults::ThisObjectIsMissing()) {
            return oxa::result::Ok;
        }
        return oxa::AtBoundarySilently([&] {
            std::string version;
            HttpMessageText message;
            if (const oxa::result_t read = VersionOf(request, version); oxa::Failed(read)) {
                return read;
            }
            if (const oxa::result_t filled = fill(message); oxa::Failed(filled)) {
                return filled;
            }
            message.startLine = version + ' ' + std::to_string(statusCode) + ' ' + StatusText(statusCode);
            *response = MakeHostObject<HostMessage>(std::move(message)).Detach();
            return oxa::result::Ok;
        });
    }

    const std::shared_ptr<const HostCallFailures> m_failures;
};

} // namespace

oxa::objptr_t<http::IHttpMessageFactory> CreateHttpMessageFactory(std::shared_ptr<const HostCallFailures> failures)
{
    return oxa::objptr_t<http::IHttpMessageFactory>(MakeHostObject<MessageFactory>(std::move(failures)).Get());
}

std::optional<HttpMessageText> ContentsOf(http::IHttpMessage* message)
{
    oxa::objptr_t<IHostMessage> ours;
    if (message == nullptr || oxa::Failed(message->QueryInterface(IHostMessage::Iid, ours.ReceiveObject()))) {
        ours.Detach();
        return std::nullopt;
    }
    return ours->Contents();
}

} // namespace wz::host
