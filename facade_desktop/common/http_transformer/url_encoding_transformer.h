// The transformer of UrlEncodingTransformerFactory: URL-decodes each input it is given, as a form
// post arrives. It keeps nothing between calls, so an escape that the host splits across two
// inputs stays as it is. One message's calls do not overlap.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/allocator.h"
#include "oxa/vector.h"
#include "traffic_processing/http_transformer.h"

#include <cstdint>

namespace wz::http_transformer {

// [begin, end) with every "%" and two hex digits (either case) turned into that byte and every
// "+" into a blank; a "%" without two digits after it stays. Bytes only: nothing checks that the
// result is text. Never longer than the input. The result is made with `allocator`.
oxa::bytes_t UrlDecode(const std::uint8_t* begin, const std::uint8_t* end,
                       const oxa::Allocator<std::uint8_t>& allocator);

class UrlEncodingTransformer : public traffic_processing::protocollers::http::pipeline::ITransformer,
                               public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                               oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::http::pipeline::ITransformer>;

    explicit UrlEncodingTransformer(oxa::IServiceLocator* locator);

    // `output` becomes UrlDecode(`input`), made with `output`'s allocator. `message` is not read.
    oxa::result_t Transform(oxa::IObject* message, const oxa::bytes_t* input, oxa::bytes_t* output) noexcept override;
};

} // namespace wz::http_transformer
