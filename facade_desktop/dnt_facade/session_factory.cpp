/*
 * Opens engine sessions from a fixed set of service, white list and mode. For a session, the page
 * URL is first matched against the white list, then normalized for the engine, and the engine
 * session that comes back is wrapped in a DntSession. The decoding question goes to the engine
 * alone, without regard to white list or mode.
 */
#include "facade_desktop/dnt_facade/session_factory.h"

#include "facade_desktop/dnt_facade/dnt_session.h"
#include "facade_desktop/dnt_facade/white_list.h"
#include "internal/helpers/url/url_normalization.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/record_stream.h"

#include <cstdint>
#include <utility>

namespace wz::dnt_facade {

namespace {

// The host's canonical form of a URL, in which the engine knows its pages.
constexpr std::uint32_t CanonicalUrlMode = 2;

} // namespace

DntSessionFactory::DntSessionFactory(oxa::IServiceLocator* locator,
                                     oxa::objptr_t<app_core::IUrlTextNormalizer> normalizer,
                                     oxa::objptr_t<dnt_engine::IDntService> service,
                                     oxa::objptr_t<services::url_processing::IUrlMatcher> whiteList, bool monitorMode)
    : ObjectRootEx(locator),
      m_normalizer(std::move(normalizer)),
      m_service(std::move(service)),
      m_whiteList(std::move(whiteList)),
      m_monitorMode(monitorMode)
{
    // Checks the members, since the parameters are moved from by now. `m_service` is left to
    // Service(), which checks it at each use.
    oxa::Check(m_normalizer != nullptr && m_whiteList != nullptr);
}

dnt_engine::IDntService& DntSessionFactory::Service() const
{
    // The facade had no engine service yet when it made this factory.
    oxa::Check(m_service != nullptr);
    return *m_service;
}

oxa::result_t DntSessionFactory::CreateSession(const oxa::string16_t& url, IDntSession** session) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(session != nullptr);
        // Fetched first, so that without a service the call fails before any matching or
        // normalizing.
        dnt_engine::IDntService& service = Service();
        dnt_engine::DntSessionParameters parameters;
        // The white list stands on the left so that it is consulted, and a hit logged, in monitor
        // mode too. An unlisted page in monitor mode gives false || true, so it is skipped as
        // well.
        parameters.skipProcessing = IsInWhiteList(*m_whiteList, url, Tracer()) || m_monitorMode;
        // An empty URL counts as not listed and is not normalized; the session is still made, with
        // the URL parameter at its default.
        if (!url.empty()) {
            parameters.url = wz::helpers::NormalizeUrl(*m_normalizer, url, CanonicalUrlMode);
        }
        oxa::objptr_t<dnt_engine::IDntEngineSession> engineSession;
        const oxa::result_t created = service.CreateSession(parameters, engineSession.Receive());
        if (oxa::Failed(created)) {
            // After a failure the pointer is not treated as an owned reference: Detach drops it
            // without a Release before CheckResult throws.
            engineSession.Detach();
            oxa::CheckResult(created);
        }
        oxa::Object<DntSession, oxa::SimpleObjectFactory>* made = nullptr;
        oxa::CheckResult(oxa::CreateSimpleObject<DntSession>(Locator(), &made, Locator(), std::move(engineSession)));
        *session = made;
    });
}

oxa::result_t DntSessionFactory::IsDecodingRequired(const oxa::string8_t& domain, bool* required) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(required != nullptr);
        oxa::CheckResult(Service().IsDecodingRequired(domain, required));
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "DNT Engine response. SSL decoding for domain: ", domain,
                           ", required: ", *required);
    });
}

} // namespace wz::dnt_facade
