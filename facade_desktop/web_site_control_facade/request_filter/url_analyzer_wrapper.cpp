#include "facade_desktop/web_site_control_facade/request_filter/url_analyzer_wrapper.h"

#include "internal/oxa/exception.h"

#include <utility>

namespace wz::web_site_control::helper {

UrlAnalyzerWrapper::UrlAnalyzerWrapper(oxa::objptr_t<IWebSiteControlUrlAnalyzer> analyzer)
    : m_analyzer(std::move(analyzer))
{
    oxa::Check(static_cast<bool>(m_analyzer));
}

Verdict UrlAnalyzerWrapper::Analyze(const oxa::string16_t& userId, const RequestInfo& request) const
{
    Verdict verdict;
    oxa::CheckResult(m_analyzer->Analyze(userId, request, verdict));
    return verdict;
}

} // namespace wz::web_site_control::helper
