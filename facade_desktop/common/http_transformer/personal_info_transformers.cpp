#include "facade_desktop/common/http_transformer/personal_info_transformers.h"

#include "facade_desktop/common/http/meta_charset.h"
#include "facade_desktop/common/http_transformer/convert_to_utf8.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <utility>

namespace wz::http_transformer {

Utf8PersonalInfoRequestTransformer::Utf8PersonalInfoRequestTransformer(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator)
{}

void Utf8PersonalInfoRequestTransformer::SetCharset(const oxa::string8_t& charset)
{
    m_charset = charset;
}

oxa::result_t Utf8PersonalInfoRequestTransformer::Transform(oxa::IObject* /*message*/, const oxa::bytes_t* input,
                                                            oxa::bytes_t* output) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(input != nullptr && output != nullptr);
        ConvertToUtf8(m_charset, input->begin(), input->end(), *output);
    });
}

Utf8PersonalInfoResponseTransformer::Utf8PersonalInfoResponseTransformer(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator)
{}

void Utf8PersonalInfoResponseTransformer::SetPage(const oxa::string8_t& url, std::shared_ptr<ICharsetCache> cache)
{
    m_url = url;
    m_cache = std::move(cache);
}

oxa::result_t Utf8PersonalInfoResponseTransformer::Transform(oxa::IObject* /*message*/, const oxa::bytes_t* input,
                                                             oxa::bytes_t* output) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(input != nullptr && output != nullptr);
        if (!input->empty()) {
            const oxa::string8_t charset = http::extract_meta_charset(input->begin(), input->end());
            if (!charset.empty()) {
                m_cache->Add(m_url, charset);
                oxa::tracer::Trace(Tracer(), oxa::trace_level::Detail, "Add charset ", charset, " for url ", m_url,
                                   " from meta");
            }
        }
        output->clear();
    });
}

} // namespace wz::http_transformer
