/*
 * Turns each piece of a message body into UTF-8, by conversion from a known charset or by a plain
 * copy. The charset is the one piece of state carried between calls: SetCharset fills it
 * beforehand, or Transform takes it from a meta tag.
 */
#include "facade_desktop/common/http_transformer/utf8_transformer.h"

#include "facade_desktop/common/http/meta_charset.h"
#include "facade_desktop/common/http_transformer/content_types.h"
#include "facade_desktop/common/http_transformer/convert_to_utf8.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

namespace wz::http_transformer {

Utf8Transformer::Utf8Transformer(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void Utf8Transformer::SetCharset(const oxa::string8_t& charset)
{
    m_charset = charset;
}

oxa::result_t Utf8Transformer::Transform(oxa::IObject* /*message*/, const oxa::bytes_t* input,
                                         oxa::bytes_t* output) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(input != nullptr && output != nullptr);
        if (input->empty()) {
            output->clear();
            return;
        }
        // Searched again for each non-empty input until one names a charset; after that the stored
        // name is used without looking.
        if (m_charset.empty()) {
            m_charset = http::extract_meta_charset(input->begin(), input->end());
        }
        if (!m_charset.empty() && !IsUtf8Charset(m_charset)) {
            ConvertToUtf8(m_charset, input->begin(), input->end(), *output);
            return;
        }
        // Built aside and then moved, so running out of memory leaves `output` untouched.
        oxa::bytes_t copy(output->get_allocator(), input->size());
        copy.append(input->begin(), input->end());
        *output = std::move(copy);
    });
}

} // namespace wz::http_transformer
