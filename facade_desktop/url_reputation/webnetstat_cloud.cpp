#include "facade_desktop/url_reputation/webnetstat_cloud.h"

#include "facade_desktop/url_reputation/object_helpers.h"
#include "facade_desktop/url_reputation/webnetstat_converters.h"
#include "facade_desktop/url_reputation/webnetstat_request.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/allocator.h"
#include "oxa/serialization.h"
#include "services/webnetstat/records/record_descriptors.h"
#include "webnetstat/url_info_records.h"

#include <utility>

namespace wz::url_reputation::internal {

WebnetstatCloud::WebnetstatCloud(oxa::IServiceLocator* locator,
                                 oxa::objptr_t<webnetstat::IWebNetStat2> webNetStat) noexcept
    : m_locator(locator), m_webNetStat(std::move(webNetStat))
{}

oxa::objptr_t<ICloudRequestControl> WebnetstatCloud::Request(const BatchRequest& request,
                                                             ICloudNotificationHandler* handler)
{
    const webnetstat::WebNetStatURLsRequest record = ToWebNetStatRequest(request);
    oxa::SerObjHolder holder;
    holder.CopyFrom(&record, oxa::ser::DescriptorOf<webnetstat::WebNetStatURLsRequest>(),
                    oxa::GetInterface<oxa::IAllocator>(m_locator.Get()).Get());
    // Made last: once it holds the handler, its release reports a cancellation.
    const auto lookup = NewInternalObject<InternalObject<WebnetstatRequest>, WebnetstatRequest>(
        m_locator.Get(), m_locator.Get(), m_webNetStat.Get(), handler);

    const oxa::result_t posted = m_webNetStat->Post(&holder, lookup.Get());
    if (oxa::Failed(posted)) {
        lookup->Abandon();
        oxa::CheckResult(posted);
    }
    return oxa::objptr_t<ICloudRequestControl>(lookup.Get());
}

} // namespace wz::url_reputation::internal
