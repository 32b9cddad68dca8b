// A URL object (IUrl) that also matches through DNS: where a matcher's masks name hosts of the
// other kind (addresses for a URL by name, names for a URL by address), it matches the URL
// rebuilt with each host that the resolver gives for its own. The resolver is asked once per
// object, at the first match that needs it, and its answers are kept; a failed lookup is not
// tried again. Without a resolver, every match that needs one fails with 0x80000072, and direct
// matches still work.
//
// The first such match fills the cache without a lock, and the lookup blocks its caller for as
// long as the resolver takes: one thread at a time.
#pragma once

#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "services/url_processing/url.h"
#include "wz/host_resolver/host_resolver.h"
#include "wz/url_processing/url.h"

namespace wz::services::url_processing {

class ResolvedUrl : public Url
{
public:
    explicit ResolvedUrl(oxa::IServiceLocator* locator);

    // Once, by `factory`, which rebuilds URLs from the resolver's answers; `resolver` may be null.
    void Init(UrlData data, wz::services::IHostResolver* resolver, IUrlFactory* factory) noexcept;

    oxa::result_t Match(IUrlMatcher* matcher, bool* matched) noexcept override;
    oxa::result_t MatchWithMask(IUrlMatcher* matcher, bool* matched, oxa::string16_t* mask) noexcept override;

private:
    // `mask` (may be null) receives the raw text of the first matching mask.
    bool MatchByHostForm(IUrlMatcher& matcher, oxa::string16_t* mask);
    bool MatchDirect(IUrlMatcher& matcher, oxa::string16_t* mask) const;
    bool MatchResolved(IUrlMatcher& matcher, oxa::string16_t* mask);
    void TryInitializeResolvedUrlsCache();

    oxa::objptr_t<wz::services::IHostResolver> m_resolver;
    oxa::objptr_t<IUrlFactory> m_factory;
    oxa::types::vector_t<oxa::string16_t> m_resolvedUrls;
    bool m_resolveOnFirstMatch = true;
};

} // namespace wz::services::url_processing
