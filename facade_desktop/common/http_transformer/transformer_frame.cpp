#include "facade_desktop/common/http_transformer/transformer_frame.h"

#include "facade_desktop/common/http/content_type_cracker.h"
#include "facade_desktop/common/http/extract_header_field.h"
#include "facade_desktop/common/http_transformer/content_types.h"

#include <utility>

namespace wz::http_transformer {

void ContentTypeSettings::Set(const SupportedContentTypes& types)
{
    // Copied before the lock and dropped after it, so that the lock guards a swap alone.
    SupportedContentTypes replacement(types);
    auto current = m_types.Lock();
    current->swap(replacement);
}

SupportedContentTypes ContentTypeSettings::Get()
{
    auto current = m_types.Lock();
    return *current;
}

bool ContentTypeSettings::Supports(std::string_view mediaType)
{
    auto current = m_types.Lock();
    return IsSupportedContentType(*current, mediaType);
}

void CheckCreateArguments(const char* url, traffic_processing::protocollers::http::IMessageHeader* header,
                          traffic_processing::protocollers::http::pipeline::ITransformer** out)
{
    oxa::Check(url != nullptr);
    oxa::Check(header != nullptr);
    oxa::Check(out != nullptr && *out == nullptr);
}

void CheckCreateArguments(const char* url, const oxa::IObject* message,
                          traffic_processing::protocollers::http::IMessageHeader* header,
                          traffic_processing::protocollers::http::pipeline::ITransformer** out)
{
    oxa::Check(url != nullptr);
    oxa::Check(message != nullptr);
    CheckCreateArguments(url, header, out);
}

MessageContentType ReadContentType(traffic_processing::protocollers::http::IMessageHeader* header,
                                   ContentTypeSettings& settings)
{
    const oxa::string8_t value = helpers::ExtractHeaderField(
        "Content-Type", oxa::objptr_t<traffic_processing::protocollers::http::IMessageHeader>(header));
    http::ContentTypeFields fields = http::ContentTypeCracker().Crack(value.view());
    const bool supported = settings.Supports(fields.mediaType.view());
    return {std::move(fields.charset), supported};
}

} // namespace wz::http_transformer
