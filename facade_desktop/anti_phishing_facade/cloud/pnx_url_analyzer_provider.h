// The three cloud analyzers from which the protection modes choose, built once with their facade
// and kept for its life: full (the cache, then the cloud), cache only (no request leaves the
// module) and none. Nothing changes once built; any thread.
#pragma once

#include "facade_desktop/anti_phishing_facade/cloud/pnx_url_analyzer.h"
#include "oxa/object.h"
#include "oxa/objptr.h"

#include <cstdint>

namespace wz::anti_phishing_facade {

class PnxUrlAnalyzerProvider
{
public:
    // Takes the reputation analyzer factory and the URL text normalizer from `locator`. A missing
    // factory, or one that cannot make an analyzer, throws CheckResultFailedException with its code
    // and a nested text that says which; a missing normalizer GetInterfaceException; the null
    // analyzer's failures are those of CreatePnxUrlAnalyzerDummy.
    explicit PnxUrlAnalyzerProvider(oxa::IServiceLocator* locator);

    // Full for the modes 2, 3 and 5, cache only for 4 and 6, none for every other mode.
    oxa::objptr_t<internal::IPnxUrlAnalyzer> ForMode(std::uint32_t mode) const;

    const oxa::objptr_t<internal::IPnxUrlAnalyzer>& Full() const noexcept
    {
        return m_full;
    }
    const oxa::objptr_t<internal::IPnxUrlAnalyzer>& CacheOnly() const noexcept
    {
        return m_cacheOnly;
    }
    const oxa::objptr_t<internal::IPnxUrlAnalyzer>& None() const noexcept
    {
        return m_none;
    }

private:
    oxa::objptr_t<internal::IPnxUrlAnalyzer> m_full;
    oxa::objptr_t<internal::IPnxUrlAnalyzer> m_cacheOnly;
    oxa::objptr_t<internal::IPnxUrlAnalyzer> m_none;
};

} // namespace wz::anti_phishing_facade
