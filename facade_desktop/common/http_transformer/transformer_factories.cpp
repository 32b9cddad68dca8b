#include "facade_desktop/common/http_transformer/transformer_factories.h"

#include "facade_desktop/common/http/extract_header_field.h"
#include "facade_desktop/common/http_transformer/content_types.h"
#include "facade_desktop/common/http_transformer/personal_info_transformers.h"
#include "facade_desktop/common/http_transformer/url_encoding_transformer.h"
#include "facade_desktop/common/http_transformer/utf8_transformer.h"
#include "internal/oxa/object_client.h"
#include "wz/icu/icu_initializer.h"

namespace wz::http_transformer {
namespace {

namespace pipeline = traffic_processing::protocollers::http::pipeline;
using traffic_processing::protocollers::http::IMessageHeader;

constexpr const char* UnsupportedTrace = "Return eUnsupportedContentType for request on url ";
constexpr const char* CreatedTrace = "Transformer is created for request on url ";

oxa::result_t StartIcu(oxa::IServiceLocator* locator)
{
    oxa::CheckResult(oxa::GetInterface<wz::icu::IIcuInitializer>(locator)->Initialize());
    return oxa::result::Ok;
}

template <class T>
void HandOut(oxa::objptr_t<CreatedTransformer<T>> transformer, pipeline::ITransformer** out) noexcept
{
    *out = transformer.Detach();
}

} // namespace

Utf8TransformerFactory::Utf8TransformerFactory(oxa::IServiceLocator* locator)
    : ContentTypesFactory(locator, "wz::http_transformer::Utf8TransformerFactory::Utf8TransformerFactory",
                          Utf8DefaultContentTypes)
{}

oxa::result_t Utf8TransformerFactory::FinalConstruct()
{
    return StartIcu(Locator());
}

oxa::result_t Utf8TransformerFactory::CreateTransformer(const char* url, IMessageHeader* header,
                                                        pipeline::ITransformer** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        CheckCreateArguments(url, header, out);
        const MessageContentType content = ReadContentType(header, m_settings);
        if (!content.supported) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Detail, UnsupportedTrace, url);
            return pipeline::UnsupportedContentType;
        }
        if (content.charset.empty() || IsUtf8Charset(content.charset)) {
            return pipeline::TransformationUnnecessary;
        }
        auto transformer = NewTransformer<Utf8Transformer>(Locator());
        transformer->SetCharset(content.charset);
        HandOut(std::move(transformer), out);
        return oxa::result::Ok;
    });
}

oxa::result_t Utf8TransformerFactory::CreateTransformer(const char* url, oxa::IObject* message, IMessageHeader* header,
                                                        pipeline::ITransformer** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        CheckCreateArguments(url, message, header, out);
        const MessageContentType content = ReadContentType(header, m_settings);
        if (!content.supported) {
            return pipeline::UnsupportedContentType;
        }
        // A response is converted even without a charset: its page may name one in a meta tag.
        auto transformer = NewTransformer<Utf8Transformer>(Locator());
        transformer->SetCharset(content.charset);
        HandOut(std::move(transformer), out);
        return oxa::result::Ok;
    });
}

Utf8PersonalInfoTransformerFactory::Utf8PersonalInfoTransformerFactory(oxa::IServiceLocator* locator)
    : ContentTypesFactory(
          locator, "wz::http_transformer::Utf8PersonalInfoTransformerFactory::Utf8PersonalInfoTransformerFactory",
          PersonalInfoDefaultContentTypes),
      m_cache(GetCharsetCache())
{}

oxa::result_t Utf8PersonalInfoTransformerFactory::FinalConstruct()
{
    return StartIcu(Locator());
}

oxa::result_t Utf8PersonalInfoTransformerFactory::CreateTransformer(const char* url, IMessageHeader* header,
                                                                    pipeline::ITransformer** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        CheckCreateArguments(url, header, out);
        const MessageContentType content = ReadContentType(header, m_settings);
        if (!content.supported) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Detail, UnsupportedTrace, url);
            return pipeline::UnsupportedContentType;
        }
        oxa::string8_t charset = content.charset;
        if (charset.empty()) {
            const oxa::string8_t referer =
                helpers::ExtractHeaderField("Referer", oxa::objptr_t<IMessageHeader>(header));
            if (!referer.empty() && m_cache->Get(referer, charset)) {
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Detail, "Get charset ", charset, " for url ", referer);
            }
        }
        if (charset.empty() || IsUtf8Charset(charset)) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Detail, "Transformation is unnecessary for request on url ",
                               url);
            return pipeline::TransformationUnnecessary;
        }
        auto transformer = NewTransformer<Utf8PersonalInfoRequestTransformer>(Locator());
        transformer->SetCharset(charset);
        HandOut(std::move(transformer), out);
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Detail, CreatedTrace, url);
        return oxa::result::Ok;
    });
}

oxa::result_t Utf8PersonalInfoTransformerFactory::CreateTransformer(const char* url, oxa::IObject* message,
                                                                    IMessageHeader* header,
                                                                    pipeline::ITransformer** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        CheckCreateArguments(url, message, header, out);
        const MessageContentType content = ReadContentType(header, m_settings);
        if (!content.supported) {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Detail, UnsupportedTrace, url);
            return pipeline::UnsupportedContentType;
        }
        const oxa::string8_t page(url);
        if (!content.charset.empty() && !page.empty()) {
            m_cache->Add(page, content.charset);
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Detail, "Add charset ", content.charset, " for url ", page);
        }
        auto transformer = NewTransformer<Utf8PersonalInfoResponseTransformer>(Locator());
        transformer->SetPage(page, m_cache);
        HandOut(std::move(transformer), out);
        // The response side says "request" as well: support staff search logs for this text.
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Detail, CreatedTrace, url);
        return oxa::result::Ok;
    });
}

UrlEncodingTransformerFactory::UrlEncodingTransformerFactory(oxa::IServiceLocator* locator)
    : ContentTypesFactory(locator, "wz::http_transformer::UrlEncodingTransformerFactory::UrlEncodingTransformerFactory",
                          UrlEncodingDefaultContentTypes)
{}

oxa::result_t UrlEncodingTransformerFactory::CreateTransformer(const char* url, IMessageHeader* header,
                                                               pipeline::ITransformer** out) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        CheckCreateArguments(url, header, out);
        // A form that is no URL-encoded post simply needs no decoding.
        if (!ReadContentType(header, m_settings).supported) {
            return pipeline::TransformationUnnecessary;
        }
        HandOut(NewTransformer<UrlEncodingTransformer>(Locator()), out);
        return oxa::result::Ok;
    });
}

} // namespace wz::http_transformer
