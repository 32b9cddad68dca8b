#include "facade_desktop/arenix/always_decoding_ssl_filter.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <cstdint>

namespace wz::arenix {
namespace {

namespace ssl = traffic_processing::protocollers::ssl;

class AlwaysDecodingSslFilter : public ssl::IConnectionFilter,
                                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilter>;

    explicit AlwaysDecodingSslFilter(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info, "AlwaysDecodingSslFilter created");
    }

    oxa::result_t OnClientHello(ssl::ISslConnection* /*connection*/, const char* /*serverName*/,
                                std::uint32_t* action) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(action != nullptr);
            *action = static_cast<std::uint32_t>(ssl::FilterAction::Decode);
        });
    }

    oxa::result_t OnServerCertificate(ssl::ISslConnection* /*connection*/, ssl::ISslConnectionInfo* /*info*/,
                                      std::uint32_t* /*action*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

class AlwaysDecodingSslFilterFactory : public ssl::IConnectionFilterFactory,
                                       public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                       oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilterFactory>;

    explicit AlwaysDecodingSslFilterFactory(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    oxa::result_t CreateFilter(ssl::ISslConnection* /*connection*/, ssl::IConnectionFilter** filter) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(filter != nullptr);
            *filter = oxa::CreateInstance<ssl::IConnectionFilter, AlwaysDecodingSslFilter>(Locator()).Detach();
        });
    }
};

} // namespace

oxa::objptr_t<ssl::IConnectionFilterFactory> CreateAlwaysDecodingSslFilterFactory(oxa::IServiceLocator* locator)
{
    return oxa::CreateInstance<ssl::IConnectionFilterFactory, AlwaysDecodingSslFilterFactory>(locator);
}

} // namespace wz::arenix
