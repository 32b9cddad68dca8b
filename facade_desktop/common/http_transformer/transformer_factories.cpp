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

const char* const HeaderCharset::ConstructorName =
    "wz::http_transformer::Utf8TransformerFactory::Utf8TransformerFactory";

SupportedContentTypes HeaderCharset::DefaultContentTypes(oxa::IAllocator* allocator)
{
    return Utf8DefaultContentTypes(allocator);
}

oxa::result_t HeaderCharset::Request(const Utf8FactoryContext& factory, const char* /*url*/, IMessageHeader* /*header*/,
                                     const oxa::string8_t& charset, pipeline::ITransformer** out) const
{
    if (charset.empty() || IsUtf8Charset(charset)) {
        return pipeline::TransformationUnnecessary;
    }
    auto transformer = NewTransformer<Utf8Transformer>(factory.locator);
    transformer->SetCharset(charset);
    HandOut(std::move(transformer), out);
    return oxa::result::Ok;
}

oxa::result_t HeaderCharset::Response(const Utf8FactoryContext& factory, const char* /*url*/,
                                      const oxa::string8_t& charset, pipeline::ITransformer** out) const
{
    // A response is converted even without a charset: its page may name one in a meta tag.
    auto transformer = NewTransformer<Utf8Transformer>(factory.locator);
    transformer->SetCharset(charset);
    HandOut(std::move(transformer), out);
    return oxa::result::Ok;
}

const char* const PageCharset::ConstructorName =
    "wz::http_transformer::Utf8PersonalInfoTransformerFactory::Utf8PersonalInfoTransformerFactory";

SupportedContentTypes PageCharset::DefaultContentTypes(oxa::IAllocator* allocator)
{
    return PersonalInfoDefaultContentTypes(allocator);
}

PageCharset::PageCharset() : m_cache(GetCharsetCache())
{}

oxa::result_t PageCharset::Request(const Utf8FactoryContext& factory, const char* url, IMessageHeader* header,
                                   const oxa::string8_t& headerCharset, pipeline::ITransformer** out) const
{
    oxa::string8_t charset = headerCharset;
    if (charset.empty()) {
        const oxa::string8_t referer = helpers::ExtractHeaderField("Referer", oxa::objptr_t<IMessageHeader>(header));
        if (!referer.empty() && m_cache->Get(referer, charset)) {
            oxa::tracer::Trace(factory.tracer, oxa::trace_level::Detail, "Get charset ", charset, " for url ", referer);
        }
    }
    if (charset.empty() || IsUtf8Charset(charset)) {
        oxa::tracer::Trace(factory.tracer, oxa::trace_level::Detail,
                           "Transformation is unnecessary for request on url ", url);
        return pipeline::TransformationUnnecessary;
    }
    auto transformer = NewTransformer<Utf8PersonalInfoRequestTransformer>(factory.locator);
    transformer->SetCharset(charset);
    HandOut(std::move(transformer), out);
    oxa::tracer::Trace(factory.tracer, oxa::trace_level::Detail, CreatedTrace, url);
    return oxa::result::Ok;
}

oxa::result_t PageCharset::Response(const Utf8FactoryContext& factory, const char* url, const oxa::string8_t& charset,
                                    pipeline::ITransformer** out) const
{
    const oxa::string8_t page(url);
    if (!charset.empty() && !page.empty()) {
        m_cache->Add(page, charset);
        oxa::tracer::Trace(factory.tracer, oxa::trace_level::Detail, "Add charset ", charset, " for url ", page);
    }
    auto transformer = NewTransformer<Utf8PersonalInfoResponseTransformer>(factory.locator);
    transformer->SetPage(page, m_cache);
    HandOut(std::move(transformer), out);
    // The response side says "request" as well: support staff search logs for this text.
    oxa::tracer::Trace(factory.tracer, oxa::trace_level::Detail, CreatedTrace, url);
    return oxa::result::Ok;
}

template <class CharsetSource>
Utf8Factory<CharsetSource>::Utf8Factory(oxa::IServiceLocator* locator)
    : Utf8Factory::ContentTypesFactory(locator, CharsetSource::ConstructorName, CharsetSource::DefaultContentTypes)
{}

template <class CharsetSource>
oxa::result_t Utf8Factory<CharsetSource>::FinalConstruct()
{
    return StartIcu(this->Locator());
}

template <class CharsetSource>
oxa::result_t Utf8Factory<CharsetSource>::CreateTransformer(const char* url, IMessageHeader* header,
                                                            pipeline::ITransformer** out) noexcept
{
    return oxa::AtBoundary(this->Tracer(), [&] {
        CheckCreateArguments(url, header, out);
        const MessageContentType content = ReadContentType(header, this->m_settings);
        if (!content.supported) {
            oxa::tracer::Trace(this->Tracer(), oxa::trace_level::Detail, UnsupportedTrace, url);
            return pipeline::UnsupportedContentType;
        }
        return m_source.Request({this->Locator(), this->Tracer()}, url, header, content.charset, out);
    });
}

template <class CharsetSource>
oxa::result_t Utf8Factory<CharsetSource>::CreateTransformer(const char* url, oxa::IObject* message,
                                                            IMessageHeader* header,
                                                            pipeline::ITransformer** out) noexcept
{
    return oxa::AtBoundary(this->Tracer(), [&] {
        CheckCreateArguments(url, message, header, out);
        const MessageContentType content = ReadContentType(header, this->m_settings);
        if (!content.supported) {
            if constexpr (CharsetSource::TracesUnsupportedResponse) {
                oxa::tracer::Trace(this->Tracer(), oxa::trace_level::Detail, UnsupportedTrace, url);
            }
            return pipeline::UnsupportedContentType;
        }
        return m_source.Response({this->Locator(), this->Tracer()}, url, content.charset, out);
    });
}

template class Utf8Factory<HeaderCharset>;
template class Utf8Factory<PageCharset>;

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
