// The frame of a block page's "open anyway" link: the filter that the host's custom URL registry
// calls when the browser follows the link. It first keeps the user's choice in the way of its
// feature (the feature's step, which may fail the request by throwing) and then has the host's
// HTTP message factory (taken from the locator at each request) send the browser on to the
// blocked page. A feature derives its filter from the frame, gives it its step and makes it with
// CreateBlockPageLinkFilter. The filter does not change once made; the registry holds it and
// calls it on its own threads.
#pragma once

#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/http_message.h"

#include <utility>

namespace wz::helpers {

class BlockPageLinkFilter : public traffic_processing::protocollers::http::custom_url_processor::IUrlFilter,
                            public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                            oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<traffic_processing::protocollers::http::custom_url_processor::IUrlFilter>;

    explicit BlockPageLinkFilter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    // `session` and `link` are not read; `request` goes to the message factory. The step's
    // exception, or a missing message factory, answers its code.
    oxa::result_t OnLinkRequested(oxa::IObject* session, const oxa::string8_t* link,
                                  traffic_processing::protocollers::http::IRequestMessageHeader* request,
                                  traffic_processing::protocollers::http::IHttpMessage** response) noexcept override;

protected:
    ~BlockPageLinkFilter() = default;

    const oxa::string8_t& PageUrl() const noexcept
    {
        return m_pageUrl;
    }
    void SetPageUrl(oxa::string8_t pageUrl) noexcept
    {
        m_pageUrl = std::move(pageUrl);
    }

private:
    // The feature's step, before the answer.
    virtual void KeepUsersChoice() = 0;

    oxa::string8_t m_pageUrl;
};

// A new filter Filter (derived from the frame) for the blocked page `pageUrl`, made through the
// host allocator of `locator` and set up with Filter::Initialize(pageUrl, args...). A failed
// creation throws CreateInstanceException for IUrlFilter with its code.
template <class Filter, class... Args>
oxa::objptr_t<traffic_processing::protocollers::http::custom_url_processor::IUrlFilter>
CreateBlockPageLinkFilter(oxa::IServiceLocator* locator, const oxa::string8_t& pageUrl, Args&&... args)
{
    using traffic_processing::protocollers::http::custom_url_processor::IUrlFilter;
    oxa::Object<Filter, oxa::LocatorObjectFactory>* created = nullptr;
    if (const oxa::result_t code = oxa::CreateLocatorObject<Filter>(locator, &created); oxa::Failed(code)) {
        throw oxa::CreateInstanceException(IUrlFilter::Iid, code);
    }
    auto filter = oxa::objptr_t<IUrlFilter>::Adopt(created);
    created->Initialize(pageUrl, std::forward<Args>(args)...);
    return filter;
}

} // namespace wz::helpers
