// The transformers of Utf8PersonalInfoTransformerFactory. The request transformer converts a post
// to UTF-8 from the charset the factory chose. The response transformer passes nothing on: it
// records in the charset cache the charset that a meta tag of the page names. One message's calls
// do not overlap.
#pragma once

#include "facade_desktop/common/http_transformer/charset_cache.h"
#include "internal/oxa/object_base.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "traffic_processing/http_transformer.h"

#include <memory>

namespace wz::http_transformer {

class Utf8PersonalInfoRequestTransformer : public traffic_processing::protocollers::http::pipeline::ITransformer,
                                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::http::pipeline::ITransformer>;

    explicit Utf8PersonalInfoRequestTransformer(oxa::IServiceLocator* locator);

    // Before the transformer is handed out: a charset that is not UTF-8.
    void SetCharset(const oxa::string8_t& charset);

    // `output` becomes `input` converted from the charset, made with `output`'s allocator.
    // `message` is not read. A failed conversion leaves `output` as it was.
    oxa::result_t Transform(oxa::IObject* message, const oxa::bytes_t* input, oxa::bytes_t* output) noexcept override;

private:
    oxa::string8_t m_charset;
};

class Utf8PersonalInfoResponseTransformer : public traffic_processing::protocollers::http::pipeline::ITransformer,
                                            public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                            oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::http::pipeline::ITransformer>;

    explicit Utf8PersonalInfoResponseTransformer(oxa::IServiceLocator* locator);

    // Before the transformer is handed out: the page's URL and the cache its charsets go to.
    void SetPage(const oxa::string8_t& url, std::shared_ptr<ICharsetCache> cache);

    // Records the charset of the first meta tag of `input` for the page; `output` becomes empty.
    // `message` is not read.
    oxa::result_t Transform(oxa::IObject* message, const oxa::bytes_t* input, oxa::bytes_t* output) noexcept override;

private:
    oxa::string8_t m_url;
    std::shared_ptr<ICharsetCache> m_cache;
};

} // namespace wz::http_transformer
