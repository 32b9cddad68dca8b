#include "facade_desktop/url_reputation/webnetstat_request.h"

#include "facade_desktop/url_reputation/webnetstat_converters.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <utility>

namespace wz::url_reputation::internal {

WebnetstatRequest::WebnetstatRequest(oxa::IServiceLocator* locator, webnetstat::IWebNetStat2* webNetStat,
                                     ICloudNotificationHandler* handler) noexcept
    : m_locator(locator), m_handler(handler), m_webNetStat(webNetStat)
{}

oxa::result_t WebnetstatRequest::OnResponse(const oxa::SerObjHolder* response) noexcept
{
    // An answer that has come needs no cancelling.
    TakeWebNetStat();
    const oxa::result_t delivered = oxa::AtBoundary(m_locator.Get(), [&] {
        const UrlInfos answers = ToUrlInfos(response);
        const auto handler = TakeHandler();
        oxa::Check(static_cast<bool>(handler));
        handler->HandleCloudResponse(answers);
    });
    if (oxa::Failed(delivered)) {
        if (const auto handler = TakeHandler()) {
            oxa::AtBoundary(m_locator.Get(), [&] { handler->HandleCloudFailure(delivered); });
        }
    }
    // What the answer meant is the handler's business, not the client's.
    return oxa::result::Ok;
}

void WebnetstatRequest::Cancel()
{
    webnetstat::IWebNetStat2* webNetStat = TakeWebNetStat();
    if (webNetStat == nullptr) {
        return;
    }
    // The client may let go of the notify inside Cancel.
    const oxa::objptr_t<IWebNetStatResponseNotify> self(this);
    oxa::CheckResult(webNetStat->Cancel(self.Get()));
}

oxa::weakptr_t<ICloudRequestControl> WebnetstatRequest::GetWeakReference() noexcept
{
    return {this, WeakCell()};
}

void WebnetstatRequest::Abandon() noexcept
{
    TakeHandler();
}

void WebnetstatRequest::FinalRelease() noexcept
{
    const auto handler = TakeHandler();
    if (!handler) {
        return;
    }
    oxa::AtBoundary(m_locator.Get(), [&] { handler->HandleCloudCancellation(); });
}

oxa::objptr_t<ICloudNotificationHandler> WebnetstatRequest::TakeHandler() noexcept
{
    const std::lock_guard lock(m_handlerMutex);
    return std::move(m_handler);
}

webnetstat::IWebNetStat2* WebnetstatRequest::TakeWebNetStat() noexcept
{
    const std::lock_guard lock(m_webNetStatMutex);
    return std::exchange(m_webNetStat, nullptr);
}

} // namespace wz::url_reputation::internal
