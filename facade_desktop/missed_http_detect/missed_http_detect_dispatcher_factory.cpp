/*
 * Hands out dispatchers that are tied to a content blocker chosen beforehand. Construct obtains a
 * blocker and swaps it into the locked member; CreateDispatcher copies the pointer out, creates a
 * dispatcher and fills it before the caller sees it. The two meet only in that member, so a
 * Construct must have succeeded before CreateDispatcher can.
 */
#include "facade_desktop/missed_http_detect/missed_http_detect_dispatcher_factory.h"

#include "facade_desktop/missed_http_detect/consumed_content_blocker_stub.h"
#include "facade_desktop/missed_http_detect/missed_http_detect_dispatcher.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace wz::http {
namespace {

using plugins::content_blocker::IConsumedContentBlocker;

oxa::objptr_t<IConsumedContentBlocker> MakeBlocker(oxa::IServiceLocator* locator, bool useRealBlocker)
{
    if (useRealBlocker) {
        return oxa::GetInterface<IConsumedContentBlocker>(locator);
    }
    return oxa::CreateInstance<IConsumedContentBlocker, ConsumedContentBlockerStubImpl>(locator);
}

} // namespace

MissedHttpDetectDispatcherFactory::MissedHttpDetectDispatcherFactory(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator)
{}

oxa::result_t MissedHttpDetectDispatcherFactory::CreateDispatcher(const oxa::string16_t& url, std::uint32_t processId,
                                                                  IHttpNotBlockedDetect* sink,
                                                                  IHttpMissedDetect** dispatcher) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(dispatcher != nullptr);
        // The caller's variable must already be null; a pointer still held there would be
        // overwritten without a release.
        oxa::Check(*dispatcher == nullptr);
        oxa::Check(!url.empty());
        oxa::Check(processId != 0);
        // The lock lasts for this statement only. The copy holds its own reference, so a Construct
        // on another thread cannot take the blocker away below.
        auto blocker = *m_blocker.Lock();
        oxa::Check(static_cast<bool>(blocker));
        oxa::Check(sink != nullptr);

        oxa::Object<MissedHttpDetectDispatcher, oxa::LocatorObjectFactory>* created = nullptr;
        oxa::CheckResult(oxa::CreateLocatorObject<MissedHttpDetectDispatcher>(Locator(), &created));
        // Owns the new object from here on, so an exception in Initialize releases it and leaves
        // the caller's pointer null.
        auto made = oxa::objptr_t<IHttpMissedDetect>::Adopt(created);
        created->Initialize(MissedDetection{url, processId}, std::move(blocker),
                            oxa::objptr_t<IHttpNotBlockedDetect>(sink));
        *dispatcher = made.Detach();
    });
}

oxa::result_t MissedHttpDetectDispatcherFactory::Construct(const bool* useRealBlocker) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(useRealBlocker != nullptr);
        // Made before the lock is taken: if this throws, the previous blocker stays in place.
        auto blocker = MakeBlocker(Locator(), *useRealBlocker);
        // The old blocker leaves with `blocker`, after the lock: releasing it is a call to the host.
        m_blocker.Lock()->Swap(blocker);
    });
}

} // namespace wz::http
