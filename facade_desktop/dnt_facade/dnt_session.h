// The Do Not Track session of one HTTP exchange: hands the engine session it owns the exchange's
// request and response, each through a header proxy and a controller proxy that live for that
// call alone, and copies the engine's verdict out. Made by DntSessionFactory; the pipeline
// threads of its exchange, one call at a time.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/dnt_engine/engine.h"
#include "wz/dnt_facade/dnt_facade.h"

namespace wz::dnt_facade {

class DntSession : public IDntSession, public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IDntSession>;

    // A null `engineSession` throws oxa::CheckFailedException.
    DntSession(oxa::IServiceLocator* locator, oxa::objptr_t<dnt_engine::IDntEngineSession> engineSession);

    oxa::result_t
    ProcessRequest(traffic_processing::protocollers::http::IRequestMessageHeader* header,
                   traffic_processing::protocollers::http::pipeline::IRequestSessionController* controller,
                   bool* replaced, bool* needsResponse) noexcept override;
    oxa::result_t ProcessResponse(
        traffic_processing::protocollers::http::IRequestMessageHeader* requestHeader,
        traffic_processing::protocollers::http::IResponseMessageHeader* responseHeader,
        traffic_processing::protocollers::http::pipeline::IResponseSessionController* controller) noexcept override;
    oxa::result_t GetVerdict(DntVerdict* verdict) noexcept override;

private:
    oxa::objptr_t<dnt_engine::IDntEngineSession> m_engineSession;
};

} // namespace wz::dnt_facade
