#include "facade_desktop/web_site_control_facade/response_filter/content_blocker_callback.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <cstdint>

namespace wz::web_site_control {
namespace {

class ContentBlockerCallback : public browser_integration::content_blocker::IBlockStatusCallback,
                               public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                               oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<browser_integration::content_blocker::IBlockStatusCallback>;

    explicit ContentBlockerCallback(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(const oxa::string8_t& url)
    {
        m_url = url;
    }

    oxa::result_t OnBlockStatus(std::uint32_t status) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "Content blocker block result for url ", m_url, " is ",
                               status);
        });
    }

private:
    oxa::string8_t m_url;
};

} // namespace

oxa::objptr_t<browser_integration::content_blocker::IBlockStatusCallback>
CreateContentBlockerCallback(oxa::IServiceLocator* locator, const oxa::string8_t& url)
{
    return oxa::MakeLocatorObject<browser_integration::content_blocker::IBlockStatusCallback, ContentBlockerCallback>(
        locator, url);
}

} // namespace wz::web_site_control
