// One cloud lookup posted to the statistics client: the notify that hears its answer, and the
// control through which the request machinery stops it. Its handler hears exactly one end: the
// answer, a failure (an answer that does not fit), or, when the client lets go of the notify
// without answering, a cancellation.
//
// The client holds the notify while the lookup is pending; the request machinery watches the
// control only through a weak reference, so the last release, which reports a dropped lookup, is
// the client's. The answer comes on the client's callback thread (or inside Post), Cancel on the
// thread that cancels, the last release on either. Each pointer is taken out under its own lock,
// and no call is made while a lock is held.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/weak_reference.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/serialization.h"
#include "webnetstat/web_net_stat.h"

#include <mutex>

namespace wz::url_reputation::internal {

class WebnetstatRequest : public webnetstat::IWebNetStatResponseNotify,
                          public ICloudRequestControl,
                          public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                          public oxa::WeaklyReferenced,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<webnetstat::IWebNetStatResponseNotify, ICloudRequestControl>;

    // `webNetStat` is not held: the cloud strategy that owns it lives while its requests do, and
    // Cancel comes only from one of them.
    WebnetstatRequest(oxa::IServiceLocator* locator, webnetstat::IWebNetStat2* webNetStat,
                      ICloudNotificationHandler* handler) noexcept;

    // Hands the answer to the handler; always 0. An answer that does not fit reaches the handler
    // as a failure; a repeated answer finds no handler and is only traced.
    oxa::result_t OnResponse(const oxa::SerObjHolder* response) noexcept override;

    // Asks the client to stop the lookup, once, unless it has answered.
    void Cancel() override;
    oxa::weakptr_t<ICloudRequestControl> GetWeakReference() noexcept override;

    // The lookup was never posted: nobody is to hear of it.
    void Abandon() noexcept;

    // A handler still there hears HandleCloudCancellation.
    void FinalRelease() noexcept;

private:
    oxa::objptr_t<ICloudNotificationHandler> TakeHandler() noexcept;
    webnetstat::IWebNetStat2* TakeWebNetStat() noexcept;

    oxa::objptr_t<oxa::IServiceLocator> m_locator;
    std::mutex m_handlerMutex;
    oxa::objptr_t<ICloudNotificationHandler> m_handler;
    std::mutex m_webNetStatMutex;
    webnetstat::IWebNetStat2* m_webNetStat;
};

} // namespace wz::url_reputation::internal
