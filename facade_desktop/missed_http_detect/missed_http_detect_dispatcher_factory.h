// The component behind class 0xFE7FA57F (wz/http/missed_http_detect.h). Construct chooses the
// content blocker once or again: the host's, or the stub that never blocks. Each CreateDispatcher
// makes a dispatcher for one late detection with the blocker of that moment; a later Construct
// leaves the dispatchers made before it with theirs. Any thread; the blocker is swapped and copied
// under the factory's lock, and released outside it.
#pragma once

#include "internal/helpers/locked_object/locked_object.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "plugins/content_blocker/consumed_content_blocker.h"
#include "wz/http/missed_http_detect.h"

#include <cstdint>

namespace wz::http {

class MissedHttpDetectDispatcherFactory : public IHttpMissedDetectDispatcherFactory,
                                          public IMissedHttpDetectDispatcherFactoryConstruct,
                                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                          oxa::NonCopyable
{
public:
    using Interfaces =
        oxa::InterfaceList<IHttpMissedDetectDispatcherFactory, IMissedHttpDetectDispatcherFactoryConstruct>;

    explicit MissedHttpDetectDispatcherFactory(oxa::IServiceLocator* locator);

    // Fails before Construct, for an empty URL, a process ID of 0 or a null sink.
    oxa::result_t CreateDispatcher(const oxa::string16_t& url, std::uint32_t processId, IHttpNotBlockedDetect* sink,
                                   IHttpMissedDetect** dispatcher) noexcept override;

    // True takes the locator's content blocker, false makes a stub.
    oxa::result_t Construct(const bool* useRealBlocker) noexcept override;

private:
    // Null until Construct.
    wz::helpers::LockedObject<oxa::objptr_t<plugins::content_blocker::IConsumedContentBlocker>> m_blocker;
};

} // namespace wz::http
