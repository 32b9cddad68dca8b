// The cloud strategy over the statistics client: posts one URL request for all the URLs it is
// given and answers later, through the WebnetstatRequest that the client notifies. Shared by every
// request of one analyzer; any thread.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "webnetstat/web_net_stat.h"
#include "wz/url_reputation/async_request.h"

namespace wz::url_reputation::internal {

class WebnetstatCloud final : public ICloudStrategy
{
public:
    WebnetstatCloud(oxa::IServiceLocator* locator, oxa::objptr_t<webnetstat::IWebNetStat2> webNetStat) noexcept;

    // The handler may hear the answer before Request returns. A Post that fails throws its code as
    // oxa::CheckResultFailedException, and the handler hears nothing.
    oxa::objptr_t<ICloudRequestControl> Request(const BatchRequest& request,
                                                ICloudNotificationHandler* handler) override;

private:
    oxa::objptr_t<oxa::IServiceLocator> m_locator;
    oxa::objptr_t<webnetstat::IWebNetStat2> m_webNetStat;
};

} // namespace wz::url_reputation::internal
