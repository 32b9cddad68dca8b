// The transformer of Utf8TransformerFactory: each input it is given comes out in UTF-8. The charset
// is the one the message's Content-Type names; without one, the first input whose meta tag names a
// charset sets it for that input and every later one. One message's calls do not overlap.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "traffic_processing/http_transformer.h"

namespace wz::http_transformer {

class Utf8Transformer : public traffic_processing::protocollers::http::pipeline::ITransformer,
                        public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::http::pipeline::ITransformer>;

    explicit Utf8Transformer(oxa::IServiceLocator* locator);

    // Before the transformer is handed out: the charset of the Content-Type, possibly empty.
    void SetCharset(const oxa::string8_t& charset);

    // `output` becomes `input` converted from the charset, or a copy of it when the charset is
    // UTF-8 or still unknown; made with `output`'s allocator. `message` is not read. A failed
    // conversion leaves `output` as it was.
    oxa::result_t Transform(oxa::IObject* message, const oxa::bytes_t* input, oxa::bytes_t* output) noexcept override;

private:
    oxa::string8_t m_charset;
};

} // namespace wz::http_transformer
