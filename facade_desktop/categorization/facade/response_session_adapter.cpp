/*
 * Runs one page's categorization for the facade: content goes straight to the local session, and
 * the final verdict merges what is known of the URL with what the session found in the content.
 * The merged result is filtered, returned and, if it names a category, cached under the URL's key.
 */
#include "facade_desktop/categorization/facade/response_session_adapter.h"

#include "facade_desktop/categorization/facade/cache_key.h"
#include "facade_desktop/categorization/verdict/verdict_model.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <utility>

namespace wz::categorization::web_content_categorizer_facade {

ResponseSessionAdapter::ResponseSessionAdapter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

// Has to come before any other call, as the methods use the parts unchecked.
void ResponseSessionAdapter::Initialize(Parts parts)
{
    m_parts = std::move(parts);
}

oxa::result_t ResponseSessionAdapter::WantsContent(std::uint32_t receivedBytes, std::uint8_t* wants) noexcept
{
    return m_parts.localSession->WantsContent(receivedBytes, wants);
}

oxa::result_t ResponseSessionAdapter::AddContent(const std::uint8_t* data, std::uint32_t size) noexcept
{
    return m_parts.localSession->AddContent(data, size);
}

oxa::result_t ResponseSessionAdapter::GetVerdict(Verdict& verdict) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        // The URL's white-list reasons come first; the category lists are sorted anyway.
        OptionalVerdict merged;
        OptionalVerdict ofUrl;
        // If either source fails, the whole call fails; no half-merged verdict is returned or
        // cached.
        oxa::CheckResult(m_parts.urlCategorizer->GetVerdict(m_parts.url, ofUrl));
        Append(ofUrl, merged);
        services::categorization::web::Verdict ofContent;
        oxa::CheckResult(m_parts.localSession->GetVerdict(&ofContent));
        Append(FromCoreVerdict(ofContent), merged);

        // Filtering precedes the test below, so a verdict whose categories are all filtered out is
        // not cached.
        NormalizeAndFilter(*m_parts.settings, merged.verdict);
        verdict = std::move(merged.verdict);

        // White-list reasons alone say nothing that a later lookup of the URL could use.
        if (!verdict.conclusiveCategories.empty() || !verdict.possibleCategories.empty()) {
            m_parts.cache->Put(CacheKeyOf(*m_parts.normalizer, m_parts.url), verdict);
        }
    });
}

} // namespace wz::categorization::web_content_categorizer_facade
