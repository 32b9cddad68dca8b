/*
 * Collects the children's answers in one local verdict, filters that, hands it to the caller and
 * lets the cache extend it in place. Initialize must supply the children, cache, normalizer and
 * settings before the first lookup, which only reads these members.
 */
#include "facade_desktop/categorization/facade/url_categorizer_facade.h"

#include "facade_desktop/categorization/facade/cache_key.h"
#include "facade_desktop/categorization/verdict/verdict_model.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <utility>

namespace wz::categorization::web_content_categorizer_facade {

UrlCategorizerFacade::UrlCategorizerFacade(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void UrlCategorizerFacade::Initialize(std::vector<oxa::objptr_t<IUrlCategorizer2>> children,
                                      std::shared_ptr<IVerdictCache> cache,
                                      oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer,
                                      std::shared_ptr<const Settings> settings)
{
    m_children = std::move(children);
    m_cache = std::move(cache);
    m_normalizer = std::move(normalizer);
    m_settings = std::move(settings);
}

oxa::result_t UrlCategorizerFacade::GetVerdict(const oxa::string16_t& url, OptionalVerdict& verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        OptionalVerdict merged;
        for (const auto& child : m_children) {
            // Fresh for each child, so that nothing of one child's answer is merged a second time
            // with the next one's.
            OptionalVerdict answer;
            oxa::CheckResult(child->GetVerdict(url, answer));
            Append(answer, merged);
        }
        // Filtering may empty a present verdict: the sources still knew the URL.
        NormalizeAndFilter(*m_settings, merged.verdict);
        verdict = std::move(merged);

        // Extend works on the caller's verdict itself. When it returns true, the verdict counts as
        // present even if no child knew the URL.
        if (m_cache->Extend(CacheKeyOf(*m_normalizer, url), verdict.verdict)) {
            verdict.present = 1;
        }
    });
}

} // namespace wz::categorization::web_content_categorizer_facade
