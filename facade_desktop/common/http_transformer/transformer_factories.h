// The module's three transformer factories (class IDs in wz/http_transformer/transformer_factories.h).
// Each holds its media-type list, which its construct and settings interfaces replace, and keeps
// nothing per message: every transformer it creates belongs to the one message it was asked for.
// The two UTF-8 factories start ICU before they are handed out. Any thread.
#pragma once

#include "facade_desktop/common/http_transformer/charset_cache.h"
#include "facade_desktop/common/http_transformer/transformer_frame.h"
#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/tracer.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_transformer.h"
#include "wz/http_transformer/transformer_factories.h"

#include <memory>

namespace wz::http_transformer {

// What a UTF-8 factory's charset source is given of the factory it works for.
struct Utf8FactoryContext
{
    oxa::IServiceLocator* locator;
    oxa::ITracer* tracer;
};

// The charset named by the message's own Content-Type. Requests: a transformer when the charset is
// named and is not UTF-8. Responses: always a transformer, which finds the charset in a meta tag
// when the header names none.
class HeaderCharset
{
public:
    using ConstructInterface = IUtf8TransformerConstruct;
    using SettingsInterface = IUtf8TransformerSettings;
    static const char* const ConstructorName;
    static SupportedContentTypes DefaultContentTypes(oxa::IAllocator* allocator);
    static constexpr bool TracesUnsupportedResponse = false;

    oxa::result_t Request(const Utf8FactoryContext& factory, const char* url,
                          traffic_processing::protocollers::http::IMessageHeader* header, const oxa::string8_t& charset,
                          traffic_processing::protocollers::http::pipeline::ITransformer** out) const;
    oxa::result_t Response(const Utf8FactoryContext& factory, const char* url, const oxa::string8_t& charset,
                           traffic_processing::protocollers::http::pipeline::ITransformer** out) const;
};

// The charset of the page, as its responses named it. Requests: a transformer when the request's
// own charset, or else the one recorded for the page its Referer names, is not UTF-8. Responses:
// records the header's charset for the page, and hands out a transformer that records the charset
// of the page's meta tag and passes nothing on.
class PageCharset
{
public:
    using ConstructInterface = IUtf8PersonalInfoTransformerConstruct;
    using SettingsInterface = IUtf8PersonalInfoTransformerSettings;
    static const char* const ConstructorName;
    static SupportedContentTypes DefaultContentTypes(oxa::IAllocator* allocator);
    static constexpr bool TracesUnsupportedResponse = true;

    PageCharset();

    oxa::result_t Request(const Utf8FactoryContext& factory, const char* url,
                          traffic_processing::protocollers::http::IMessageHeader* header, const oxa::string8_t& charset,
                          traffic_processing::protocollers::http::pipeline::ITransformer** out) const;
    oxa::result_t Response(const Utf8FactoryContext& factory, const char* url, const oxa::string8_t& charset,
                           traffic_processing::protocollers::http::pipeline::ITransformer** out) const;

private:
    std::shared_ptr<ICharsetCache> m_cache;
};

// A UTF-8 factory over its charset source: the arguments are checked and the media type is
// matched against the list here, a supported message goes to the source with the charset that its
// Content-Type names (empty for none).
template <class CharsetSource>
class Utf8Factory
    : public traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory,
      public traffic_processing::protocollers::http::pipeline::IResponseTransformerFactory,
      public ContentTypesFactory<typename CharsetSource::ConstructInterface, typename CharsetSource::SettingsInterface>
{
public:
    using Interfaces =
        oxa::InterfaceList<traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory,
                           traffic_processing::protocollers::http::pipeline::IResponseTransformerFactory,
                           typename CharsetSource::ConstructInterface, typename CharsetSource::SettingsInterface>;

    explicit Utf8Factory(oxa::IServiceLocator* locator);

    // Starts ICU through the locator's IIcuInitializer.
    oxa::result_t FinalConstruct();

    oxa::result_t
    CreateTransformer(const char* url, traffic_processing::protocollers::http::IMessageHeader* header,
                      traffic_processing::protocollers::http::pipeline::ITransformer** out) noexcept override;
    oxa::result_t
    CreateTransformer(const char* url, oxa::IObject* message,
                      traffic_processing::protocollers::http::IMessageHeader* header,
                      traffic_processing::protocollers::http::pipeline::ITransformer** out) noexcept override;

private:
    CharsetSource m_source;
};

extern template class Utf8Factory<HeaderCharset>;
extern template class Utf8Factory<PageCharset>;

using Utf8TransformerFactory = Utf8Factory<HeaderCharset>;
using Utf8PersonalInfoTransformerFactory = Utf8Factory<PageCharset>;

// Requests only: a URL-decoding transformer for a supported media type; any other needs none.
class UrlEncodingTransformerFactory
    : public traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory,
      public ContentTypesFactory<IUrlEncodingTransformerConstruct, IUrlEncodingTransformerSettings>
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory,
                                          IUrlEncodingTransformerConstruct, IUrlEncodingTransformerSettings>;

    explicit UrlEncodingTransformerFactory(oxa::IServiceLocator* locator);

    oxa::result_t
    CreateTransformer(const char* url, traffic_processing::protocollers::http::IMessageHeader* header,
                      traffic_processing::protocollers::http::pipeline::ITransformer** out) noexcept override;
};

} // namespace wz::http_transformer
