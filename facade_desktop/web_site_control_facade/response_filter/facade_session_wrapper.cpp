#include "facade_desktop/web_site_control_facade/response_filter/facade_session_wrapper.h"

#include "internal/oxa/exception.h"

#include <utility>

namespace wz::web_site_control {

FacadeSessionWrapper::FacadeSessionWrapper(oxa::objptr_t<IWebSiteControlFacadeSession> session)
    : m_session(std::move(session))
{
    oxa::Check(static_cast<bool>(m_session));
}

void FacadeSessionWrapper::OnContentData(const traffic_processing::protocollers::http::ByteRange* chunk) const
{
    oxa::CheckResult(m_session->OnContentData(chunk));
}

void FacadeSessionWrapper::OnContentEnd() const
{
    oxa::CheckResult(m_session->OnContentEnd());
}

Verdict FacadeSessionWrapper::GetVerdict() const
{
    Verdict verdict;
    oxa::CheckResult(m_session->GetVerdict(verdict));
    return verdict;
}

} // namespace wz::web_site_control
