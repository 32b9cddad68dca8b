/*
 * Converts the URL to UTF-8, asks the core that Initialize stored, and turns its answer into the
 * facade's form; Initialize must come before the first lookup.
 */
#include "facade_desktop/categorization/facade/url_categorizer_adapter.h"

#include "facade_desktop/categorization/verdict/verdict_model.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"

#include <utility>

namespace wz::categorization::web_content_categorizer_facade {

UrlCategorizerAdapter::UrlCategorizerAdapter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void UrlCategorizerAdapter::Initialize(oxa::objptr_t<services::categorization::web::IUrlCategorizer> core)
{
    m_core = std::move(core);
}

oxa::result_t UrlCategorizerAdapter::GetVerdict(const oxa::string16_t& url, OptionalVerdict& verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        const oxa::string8_t text = helpers::text::ToUtf8(url);
        services::categorization::web::Verdict found;
        // A failing core throws here, so `verdict` is assigned only after a successful answer and
        // otherwise keeps what the caller had in it.
        oxa::CheckResult(m_core->Categorize(&text, &found));
        verdict = FromCoreVerdict(found);
    });
}

} // namespace wz::categorization::web_content_categorizer_facade
