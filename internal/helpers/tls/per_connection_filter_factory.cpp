#include "internal/helpers/tls/per_connection_filter_factory.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

#include <utility>

namespace wz::helpers::tls {
namespace {

namespace ssl = traffic_processing::protocollers::ssl;

class PerConnectionFilterFactory : public ssl::IConnectionFilterFactory,
                                   public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                   oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilterFactory>;

    explicit PerConnectionFilterFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(ConnectionFilterMaker makeFilter) noexcept
    {
        m_makeFilter = std::move(makeFilter);
    }

    // The connection is not looked at: the filter learns of it from its hello.
    oxa::result_t CreateFilter(ssl::ISslConnection* /*connection*/, ssl::IConnectionFilter** filter) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(filter != nullptr);
            oxa::Check(*filter == nullptr);
            *filter = m_makeFilter(Locator()).Detach();
        });
    }

private:
    ConnectionFilterMaker m_makeFilter;
};

} // namespace

oxa::objptr_t<ssl::IConnectionFilterFactory> CreatePerConnectionFilterFactory(oxa::IServiceLocator* locator,
                                                                              ConnectionFilterMaker makeFilter)
{
    return oxa::MakeLocatorObject<ssl::IConnectionFilterFactory, PerConnectionFilterFactory>(locator,
                                                                                             std::move(makeFilter));
}

} // namespace wz::helpers::tls
