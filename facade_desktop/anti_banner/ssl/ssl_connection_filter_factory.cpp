#include "facade_desktop/anti_banner/ssl/ssl_connection_filter_factory.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "wz/anti_banner_facade/filter_factory_provider.h"

namespace wz::anti_banner {
namespace {

namespace ssl = traffic_processing::protocollers::ssl;

class SslConnectionFilterFactory : public ssl::IConnectionFilterFactory,
                                   public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                   oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilterFactory>;

    explicit SslConnectionFilterFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize()
    {
        m_filters = oxa::GetInterface<anti_banner_facade::ISslFilterFactory>(Locator());
    }

    // The facade's answer; on a failure `filter` stays empty.
    oxa::result_t CreateFilter(ssl::ISslConnection* /*connection*/, ssl::IConnectionFilter** filter) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(filter != nullptr);
            oxa::Check(*filter == nullptr);
            return m_filters->CreateSslFilter(filter);
        });
    }

private:
    // Set once by Initialize.
    oxa::objptr_t<anti_banner_facade::ISslFilterFactory> m_filters;
};

} // namespace

oxa::objptr_t<ssl::IConnectionFilterFactory> CreateSslConnectionFilterFactory(oxa::IServiceLocator* locator)
{
    return oxa::MakeLocatorObject<ssl::IConnectionFilterFactory, SslConnectionFilterFactory>(locator);
}

} // namespace wz::anti_banner
