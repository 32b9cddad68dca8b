#include "internal/helpers/web_site_control/content_blocker_factory.h"

#include "browser_integration/content_blocker.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <source_location>
#include <utility>

namespace wz::helpers::web_site_control {
namespace {

namespace content_blocker = browser_integration::content_blocker;

oxa::objptr_t<content_blocker::IContentBlockerFactory> ReceiveFactory(
    content_blocker::IBrowserContentBlocker& blocker,
    oxa::result_t (content_blocker::IBrowserContentBlocker::*get)(content_blocker::IContentBlockerFactory**) noexcept,
    std::source_location where = std::source_location::current())
{
    return oxa::RequireObject<content_blocker::IContentBlockerFactory>(
        [&](content_blocker::IContentBlockerFactory** factory) { return (blocker.*get)(factory); }, where);
}

class WebSiteControlContentBlockerFactory : public wz::web_site_control::IContentBlockerFactory,
                                            public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                            oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::web_site_control::IContentBlockerFactory>;

    explicit WebSiteControlContentBlockerFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(oxa::objptr_t<content_blocker::IContentBlockerFactory> pages,
                    oxa::objptr_t<content_blocker::IContentBlockerFactory> images) noexcept
    {
        m_pages = std::move(pages);
        m_images = std::move(images);
    }

    oxa::result_t CreateContentBlocker(const oxa::string8_t& url, const std::uint32_t& processId,
                                       content_blocker::IContentBlocker** blocker) noexcept override
    {
        return m_pages->CreateContentBlocker(url, processId, blocker);
    }

    oxa::result_t CreateImageContentBlocker(const oxa::string8_t& url, const std::uint32_t& processId,
                                            content_blocker::IContentBlocker** blocker) noexcept override
    {
        return m_images->CreateContentBlocker(url, processId, blocker);
    }

private:
    oxa::objptr_t<content_blocker::IContentBlockerFactory> m_pages;
    oxa::objptr_t<content_blocker::IContentBlockerFactory> m_images;
};

} // namespace

oxa::objptr_t<wz::web_site_control::IContentBlockerFactory> CreateContentBlockerFactory(oxa::IServiceLocator* locator)
{
    const auto browser = oxa::GetInterface<content_blocker::IBrowserContentBlocker>(locator);
    auto pages = ReceiveFactory(*browser, &content_blocker::IBrowserContentBlocker::GetPageBlockerFactory);
    auto images = ReceiveFactory(*browser, &content_blocker::IBrowserContentBlocker::GetImageBlockerFactory);
    return oxa::MakeLocatorObject<wz::web_site_control::IContentBlockerFactory, WebSiteControlContentBlockerFactory>(
        locator, std::move(pages), std::move(images));
}

} // namespace wz::helpers::web_site_control
