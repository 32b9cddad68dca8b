/*
 * Keeps a facade session and a page URL together and hands them out through IDntSessionContext.
 * The object is made in two steps: the constructor takes the locator, and Initialize takes the two
 * values that CreateDntSessionContext passes along. After that the members are only read, so the
 * getters need no lock.
 */
#include "facade_desktop/dnt/http/dnt_session_context.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace wz::dnt {
namespace {

class DntSessionContext : public IDntSessionContext,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IDntSessionContext>;

    explicit DntSessionContext(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // Has to finish before the object is shared, because it writes the members without
    // synchronisation.
    void Initialize(oxa::objptr_t<wz::dnt_facade::IDntSession> session, oxa::string16_t pageUrl) noexcept
    {
        m_session = std::move(session);
        m_pageUrl = std::move(pageUrl);
    }

    oxa::result_t GetPageUrl(oxa::string16_t* pageUrl) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(pageUrl != nullptr);
            *pageUrl = m_pageUrl;
        });
    }

    oxa::result_t GetDntSession(wz::dnt_facade::IDntSession** session) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            // A context made with a null session is accepted at creation and fails only here, when
            // the session is asked for.
            oxa::Check(session != nullptr && m_session.Get() != nullptr);
            // Detach hands the queried reference to the caller, so the local pointer does not
            // release it on leaving. The output is written whatever the query answered, and its
            // code is returned unchanged.
            oxa::objptr_t<wz::dnt_facade::IDntSession> queried;
            const oxa::result_t code =
                m_session->QueryInterface(wz::dnt_facade::IDntSession::Iid, queried.ReceiveObject());
            *session = queried.Detach();
            return code;
        });
    }

private:
    // This reference keeps the facade session alive between the request and the response.
    oxa::objptr_t<wz::dnt_facade::IDntSession> m_session;
    oxa::string16_t m_pageUrl;
};

} // namespace

oxa::objptr_t<IDntSessionContext> CreateDntSessionContext(oxa::IServiceLocator* locator,
                                                          oxa::objptr_t<wz::dnt_facade::IDntSession> session,
                                                          oxa::string16_t pageUrl)
{
    return oxa::MakeLocatorObject<IDntSessionContext, DntSessionContext>(locator, std::move(session),
                                                                         std::move(pageUrl));
}

} // namespace wz::dnt
