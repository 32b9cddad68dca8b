#include "facade_desktop/url_reputation/webnetstat_cache.h"

#include "facade_desktop/url_reputation/synchronous_request_controls.h"
#include "facade_desktop/url_reputation/webnetstat_converters.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "oxa/serialization.h"
#include "webnetstat/url_info_records.h"

#include <utility>

namespace wz::url_reputation::internal {
namespace {

UrlInfo LookUp(webnetstat::IUrlReputation& reputation, const oxa::string16_t& url)
{
    oxa::SerObjHolder holder;
    oxa::CheckResult(reputation.GetUrlInfo(helpers::text::ToUtf8(url), &holder));
    if (holder.Object() == nullptr) {
        return {};
    }
    // Read as a URL answer only what says it is one.
    oxa::Check(holder.Descriptor() != nullptr && holder.Descriptor()->typeId == webnetstat::WebNetStatURLInfo::TypeId);
    return ToUrlInfo(*static_cast<const webnetstat::WebNetStatURLInfo*>(holder.Object()));
}

} // namespace

WebnetstatCache::WebnetstatCache(oxa::IServiceLocator* locator,
                                 oxa::objptr_t<webnetstat::IUrlReputation> reputation) noexcept
    : m_locator(locator), m_reputation(std::move(reputation))
{}

oxa::objptr_t<ICacheRequestControl> WebnetstatCache::Request(const BatchRequest& request,
                                                             ICacheNotificationHandler* handler)
{
    UrlInfos answers;
    answers.reserve(request.urls.size());
    for (const oxa::string16_t& url : request.urls) {
        answers.push_back(LookUp(*m_reputation, url));
    }
    oxa::AtBoundary(m_locator.Get(), [&] { handler->HandleCacheResponse(answers); });
    return NewSynchronousCacheRequestControl(m_locator.Get());
}

void WebnetstatCache::Store(const oxa::string16_t& /*url*/, const UrlInfo& /*info*/)
{}

} // namespace wz::url_reputation::internal
