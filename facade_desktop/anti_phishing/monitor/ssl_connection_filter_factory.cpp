#include "facade_desktop/anti_phishing/monitor/ssl_connection_filter_factory.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "wz/anti_phishing/suspicious_domain.h"

namespace wz::anti_phishing {
namespace {

namespace ssl = traffic_processing::protocollers::ssl;

class SslConnectionFilterFactory : public ssl::IConnectionFilterFactory,
                                   public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                   oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilterFactory>;

    explicit SslConnectionFilterFactory(oxa::IServiceLocator* locator)
        : ObjectRootEx(locator),
          m_filter(oxa::GetInterface<ssl::IConnectionFilter>(Locator(), suspicious_domain::SslFilterClassId))
    {}

    void Initialize() noexcept
    {}

    // The filter keeps no state of a connection, so every connection shares it.
    oxa::result_t CreateFilter(ssl::ISslConnection* /*connection*/, ssl::IConnectionFilter** filter) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(filter != nullptr);
            oxa::Check(*filter == nullptr);
            *filter = oxa::objptr_t<ssl::IConnectionFilter>(m_filter).Detach();
        });
    }

private:
    const oxa::objptr_t<ssl::IConnectionFilter> m_filter;
};

} // namespace

oxa::objptr_t<ssl::IConnectionFilterFactory> CreateSslConnectionFilterFactory(oxa::IServiceLocator* locator)
{
    return oxa::MakeLocatorObject<ssl::IConnectionFilterFactory, SslConnectionFilterFactory>(locator);
}

} // namespace wz::anti_phishing
