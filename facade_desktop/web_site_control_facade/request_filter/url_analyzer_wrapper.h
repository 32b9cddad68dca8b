// The feature's URL analyzer as the request filter asks it: a fresh default verdict for each call,
// and a failure answer turned into an exception. Holds one reference to the analyzer; any thread.
#pragma once

#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/web_site_control/facade_session.h"
#include "wz/web_site_control/verdict.h"

namespace wz::web_site_control::helper {

class UrlAnalyzerWrapper
{
public:
    // Holds no analyzer: only to be assigned.
    UrlAnalyzerWrapper() noexcept = default;
    // A null analyzer throws CheckFailedException.
    explicit UrlAnalyzerWrapper(oxa::objptr_t<IWebSiteControlUrlAnalyzer> analyzer);

    // What the analyzer wrote into a default verdict; a failure throws CheckResultFailedException
    // with its code, and any other answer counts as success.
    Verdict Analyze(const oxa::string16_t& userId, const RequestInfo& request) const;

private:
    oxa::objptr_t<IWebSiteControlUrlAnalyzer> m_analyzer;
};

} // namespace wz::web_site_control::helper
