// The strategies of a side that the analyzer mode switches off: they answer at once, inside
// Request and on its thread, that they know none of the URLs. So with the cache off every URL goes
// to the cloud, and with the cloud off what the cache did not know stays unknown. Shared by every
// request of one analyzer; any thread.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/url_reputation/async_request.h"

namespace wz::url_reputation {

class NoCacheStrategy final : public internal::ICacheStrategy
{
public:
    explicit NoCacheStrategy(oxa::IServiceLocator* locator) noexcept;

    // A handler that throws is traced and let be.
    oxa::objptr_t<internal::ICacheRequestControl> Request(const BatchRequest& request,
                                                          internal::ICacheNotificationHandler* handler) override;
    void Store(const oxa::string16_t& url, const internal::UrlInfo& info) override;

private:
    oxa::objptr_t<oxa::IServiceLocator> m_locator;
};

class NoCloudStrategy final : public internal::ICloudStrategy
{
public:
    explicit NoCloudStrategy(oxa::IServiceLocator* locator) noexcept;

    oxa::objptr_t<internal::ICloudRequestControl> Request(const BatchRequest& request,
                                                          internal::ICloudNotificationHandler* handler) override;

private:
    oxa::objptr_t<oxa::IServiceLocator> m_locator;
};

} // namespace wz::url_reputation
