#include "facade_desktop/common/http/http_response_generator.h"

#include "internal/oxa/exception.h"

#include <string_view>
#include <utility>

namespace wz::http {

namespace {

namespace protocol = traffic_processing::protocollers::http;

constexpr const char* PageContentType = "text/html; charset=utf-8";
// How long a browser may keep a stub resource that stands in for a blocked one.
constexpr std::uint32_t StubMaxAgeSeconds = 300;

std::string_view FeatureWord(ResponseTemplateFeature feature)
{
    switch (feature) {
    case ResponseTemplateFeature::AntiPhishing:
        return "AntiPhishing";
    case ResponseTemplateFeature::AntiMalware:
        return "AntiMalware";
    case ResponseTemplateFeature::ParentalControl:
        return "ParentalControl";
    }
    return {};
}

std::string_view SourceWord(ResponseTemplateSource source)
{
    switch (source) {
    case ResponseTemplateSource::Database:
        return "Database";
    case ResponseTemplateSource::Cloud:
        return "Cloud";
    case ResponseTemplateSource::Heuristic:
        return "Heuristic";
    case ResponseTemplateSource::UserList:
        return "UserList";
    }
    return {};
}

} // namespace

HttpResponseGenerator::HttpResponseGenerator(oxa::objptr_t<protocol::IHttpMessageFactory> factory) noexcept
    : m_factory(std::move(factory))
{}

void HttpResponseGenerator::Generate(protocol::IRequestMessageHeader* requestHeader, const oxa::string8_t& page,
                                     protocol::IHttpMessage** response) const
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the page's text is the body's bytes.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(page.data());
    const protocol::ByteRange body{bytes, bytes + page.size()};
    oxa::CheckResult(m_factory->CreateResponse(requestHeader, PageContentType, &body, response));
}

void HttpResponseGenerator::GenerateHttpResponse(protocol::IRequestMessageHeader* requestHeader,
                                                 const protocol::ByteRange& body, const char* contentType,
                                                 protocol::IHttpMessage** response) const
{
    oxa::CheckResult(m_factory->CreateResponseEx(requestHeader, contentType, StubMaxAgeSeconds, &body, response));
}

oxa::string8_t MakeResponseTemplateMarker(const ResponseTemplateMarker& marker)
{
    oxa::string8_t text("<!-- ZT-WZ-ResponseTemplate ");
    text.append(FeatureWord(marker.feature));
    text.append(SourceWord(marker.source));
    if (marker.silentVerdict) {
        text.append("SilentVerdict");
    }
    text.append(" -->");
    return text;
}

} // namespace wz::http
