// Body transformers: the pipeline runs one over a message's body before a filter that asked for
// it (by the transformer factory's class ID in its descriptor) sees the body. For each message the
// pipeline asks the factory for a transformer; a factory may decline with a reason. A transformer
// belongs to one message; its calls do not overlap.
#pragma once

#include "oxa/object.h"
#include "oxa/vector.h"
#include "traffic_processing/http_message.h"

namespace traffic_processing::protocollers::http::pipeline {

// CreateTransformer's reasons to make none.
inline constexpr oxa::result_t TransformationUnnecessary = static_cast<oxa::result_t>(0xA0020001U);
inline constexpr oxa::result_t UnsupportedContentType = static_cast<oxa::result_t>(0xA0020002U);

struct ITransformer : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x01C4212E;

    // Slot 3: `output` becomes the transformed `input`. `message` is the host's.
    virtual oxa::result_t Transform(oxa::IObject* message, const oxa::bytes_t* input,
                                    oxa::bytes_t* output) noexcept = 0;
};

struct IRequestTransformerFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x0F162F6D;

    // Slot 3: a transformer for the request to `url` with the header `header`.
    virtual oxa::result_t CreateTransformer(const char* url, IMessageHeader* header,
                                            ITransformer** transformer) noexcept = 0;
};

struct IResponseTransformerFactory : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x293E9C88;

    // Slot 3: a transformer for the response from `url` with the header `header`; `message` is the
    // host's and is not null.
    virtual oxa::result_t CreateTransformer(const char* url, oxa::IObject* message, IMessageHeader* header,
                                            ITransformer** transformer) noexcept = 0;
};

} // namespace traffic_processing::protocollers::http::pipeline
