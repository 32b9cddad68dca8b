/*
 * Wraps a copy of one analysis result in a reference-counted object, so that the result can be
 * handed on through the host's session and read back later. The value is set in the constructor
 * and there is no separate initialization step.
 */
#include "facade_desktop/anti_phishing/http/common/session_context.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

namespace wz::anti_phishing {
namespace {

class SessionContextImpl : public ISessionContext, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ISessionContext>;

    explicit SessionContextImpl(const AnalysisResult& result) : m_result(result)
    {}

    oxa::result_t GetAnalysisResult(AnalysisResult* result) noexcept override
    {
        // A null target becomes a failure code instead of an exception leaving a noexcept method.
        return oxa::AtBoundarySilently([&] {
            oxa::Check(result != nullptr);
            *result = m_result;
        });
    }

private:
    // Being const, it can be read by several threads without a lock.
    const AnalysisResult m_result;
};

} // namespace

oxa::objptr_t<ISessionContext> CreateSessionContext(oxa::IServiceLocator* locator, const AnalysisResult& result)
{
    return oxa::CreateObject<ISessionContext, SessionContextImpl>(locator, result);
}

} // namespace wz::anti_phishing
