// The cache strategy over the statistics client's URL cache: asks it about one URL at a time, on
// the caller's thread, and answers inside Request. Shared by every request of one analyzer; any
// thread.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "webnetstat/web_net_stat.h"
#include "wz/url_reputation/async_request.h"

namespace wz::url_reputation::internal {

class WebnetstatCache final : public ICacheStrategy
{
public:
    WebnetstatCache(oxa::IServiceLocator* locator, oxa::objptr_t<webnetstat::IUrlReputation> reputation) noexcept;

    // A failed lookup of any URL throws its code as oxa::CheckResultFailedException, and nothing
    // is answered; a handler that throws is traced and let be.
    oxa::objptr_t<ICacheRequestControl> Request(const BatchRequest& request,
                                                ICacheNotificationHandler* handler) override;
    // The client's cache fills itself from the cloud's answers.
    void Store(const oxa::string16_t& url, const UrlInfo& info) override;

private:
    oxa::objptr_t<oxa::IServiceLocator> m_locator;
    oxa::objptr_t<webnetstat::IUrlReputation> m_reputation;
};

} // namespace wz::url_reputation::internal
