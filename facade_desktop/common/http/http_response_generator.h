// What a filter answers the browser with when it blocks: a whole response made by the host's
// message factory from a page or a stub body, and the comment that ends every block page, which
// names the feature and the source of its verdict.
#pragma once

#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_message_factory.h"

#include <cstdint>

namespace wz::http {

// Holds the factory; the calls throw CheckResultFailedException with the factory's code when it
// fails. Any thread.
class HttpResponseGenerator
{
public:
    explicit HttpResponseGenerator(
        oxa::objptr_t<traffic_processing::protocollers::http::IHttpMessageFactory> factory) noexcept;

    // A response whose body is `page`, UTF-8 HTML.
    void Generate(traffic_processing::protocollers::http::IRequestMessageHeader* requestHeader,
                  const oxa::string8_t& page, traffic_processing::protocollers::http::IHttpMessage** response) const;
    // A response whose body is `body`, of `contentType`.
    void GenerateHttpResponse(traffic_processing::protocollers::http::IRequestMessageHeader* requestHeader,
                              const traffic_processing::protocollers::http::ByteRange& body, const char* contentType,
                              traffic_processing::protocollers::http::IHttpMessage** response) const;

private:
    oxa::objptr_t<traffic_processing::protocollers::http::IHttpMessageFactory> m_factory;
};

enum class ResponseTemplateFeature : std::uint32_t
{
    AntiPhishing = 0,
    AntiMalware = 1,
    ParentalControl = 2,
};

enum class ResponseTemplateSource : std::uint32_t
{
    Database = 0,
    Cloud = 1,
    Heuristic = 2,
    UserList = 3,
};

struct ResponseTemplateMarker
{
    bool valid = false;
    bool silentVerdict = false;
    ResponseTemplateFeature feature = ResponseTemplateFeature::AntiPhishing;
    ResponseTemplateSource source = ResponseTemplateSource::Database;
};

// "<!-- ZT-WZ-ResponseTemplate AntiMalwareCloud -->": the feature's word, the source's word and
// "SilentVerdict" for a silent verdict. A value outside the enumerations leaves its word out.
oxa::string8_t MakeResponseTemplateMarker(const ResponseTemplateMarker& marker);

} // namespace wz::http
