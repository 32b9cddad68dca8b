/*
 * Stands in for a cache or a cloud that is switched off. Each Request builds one blank answer per
 * URL, passes the list to the handler, and only then returns a control for the lookup that is
 * already over.
 */
#include "facade_desktop/url_reputation/null_strategies.h"

#include "facade_desktop/url_reputation/synchronous_request_controls.h"
#include "internal/oxa/boundary.h"

namespace wz::url_reputation {
namespace {

// Keeps the count equal to the request's, three answers for three URLs, because AsyncRequestImpl
// rejects a list of another length.
internal::UrlInfos NothingKnown(const BatchRequest& request)
{
    internal::UrlInfos answers;
    answers.resize(request.urls.size());
    return answers;
}

} // namespace

NoCacheStrategy::NoCacheStrategy(oxa::IServiceLocator* locator) noexcept : m_locator(locator)
{}

oxa::objptr_t<internal::ICacheRequestControl> NoCacheStrategy::Request(const BatchRequest& request,
                                                                       internal::ICacheNotificationHandler* handler)
{
    const internal::UrlInfos answers = NothingKnown(request);
    oxa::AtBoundary(m_locator.Get(), [&] { handler->HandleCacheResponse(answers); });
    return NewSynchronousCacheRequestControl(m_locator.Get());
}

void NoCacheStrategy::Store(const oxa::string16_t& /*url*/, const internal::UrlInfo& /*info*/)
{}

NoCloudStrategy::NoCloudStrategy(oxa::IServiceLocator* locator) noexcept : m_locator(locator)
{}

oxa::objptr_t<internal::ICloudRequestControl> NoCloudStrategy::Request(const BatchRequest& request,
                                                                       internal::ICloudNotificationHandler* handler)
{
    const internal::UrlInfos answers = NothingKnown(request);
    // An exception from the handler stops at this boundary, so the caller still receives a
    // control.
    oxa::AtBoundary(m_locator.Get(), [&] { handler->HandleCloudResponse(answers); });
    return NewSynchronousCloudRequestControl(m_locator.Get());
}

} // namespace wz::url_reputation
