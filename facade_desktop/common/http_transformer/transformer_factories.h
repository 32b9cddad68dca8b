// The module's three transformer factories (class IDs in wz/http_transformer/transformer_factories.h).
// Each holds its media-type list, which its construct and settings interfaces replace, and keeps
// nothing per message: every transformer it creates belongs to the one message it was asked for.
// The two UTF-8 factories start ICU before they are handed out. Any thread.
#pragma once

#include "facade_desktop/common/http_transformer/charset_cache.h"
#include "facade_desktop/common/http_transformer/transformer_frame.h"
#include "oxa/object.h"
#include "traffic_processing/http_message.h"
#include "traffic_processing/http_transformer.h"
#include "wz/http_transformer/transformer_factories.h"

#include <memory>

namespace wz::http_transformer {

// Requests: a transformer when the charset is named and is not UTF-8. Responses: always a
// transformer, which finds the charset in a meta tag when the header names none.
class Utf8TransformerFactory : public traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory,
                               public traffic_processing::protocollers::http::pipeline::IResponseTransformerFactory,
                               public ContentTypesFactory<IUtf8TransformerConstruct, IUtf8TransformerSettings>
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory,
                                          traffic_processing::protocollers::http::pipeline::IResponseTransformerFactory,
                                          IUtf8TransformerConstruct, IUtf8TransformerSettings>;

    explicit Utf8TransformerFactory(oxa::IServiceLocator* locator);

    // Starts ICU through the locator's IIcuInitializer.
    oxa::result_t FinalConstruct();

    oxa::result_t
    CreateTransformer(const char* url, traffic_processing::protocollers::http::IMessageHeader* header,
                      traffic_processing::protocollers::http::pipeline::ITransformer** out) noexcept override;
    oxa::result_t
    CreateTransformer(const char* url, oxa::IObject* message,
                      traffic_processing::protocollers::http::IMessageHeader* header,
                      traffic_processing::protocollers::http::pipeline::ITransformer** out) noexcept override;
};

// Requests: a transformer when the request's own charset, or else the one recorded for the page
// its Referer names, is not UTF-8. Responses: records the header's charset for the page, and hands
// out a transformer that records the charset of the page's meta tag and passes nothing on.
class Utf8PersonalInfoTransformerFactory
    : public traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory,
      public traffic_processing::protocollers::http::pipeline::IResponseTransformerFactory,
      public ContentTypesFactory<IUtf8PersonalInfoTransformerConstruct, IUtf8PersonalInfoTransformerSettings>
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::http::pipeline::IRequestTransformerFactory,
                                          traffic_processing::protocollers::http::pipeline::IResponseTransformerFactory,
                                          IUtf8PersonalInfoTransformerConstruct, IUtf8PersonalInfoTransformerSettings>;

    explicit Utf8PersonalInfoTransformerFactory(oxa::IServiceLocator* locator);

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
    std::shared_ptr<ICharsetCache> m_cache;
};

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
