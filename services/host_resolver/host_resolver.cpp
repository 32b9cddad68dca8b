#include "services/host_resolver/host_resolver.h"

#include "internal/helpers/host_resolver_relay/host_resolver_relay.h"

#include <cstdint>

namespace wz::services {
namespace {

// The host's resolvers take it as their configuration; the module only passes it on.
constexpr std::uint32_t ResolverConfiguration = 5000;

} // namespace

HostResolver::HostResolver(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator),
      m_relay(wz::helpers::host_resolver::CreateHostResolverRelay(locator, ResolverConfiguration))
{}

oxa::result_t HostResolver::Lookup(const oxa::string8_t& host, oxa::types::vector_t<oxa::string8_t>* addresses) noexcept
{
    return m_relay->Lookup(host, addresses);
}

oxa::result_t HostResolver::ReverseLookup(const oxa::string8_t& address,
                                          oxa::types::vector_t<oxa::string8_t>* names) noexcept
{
    return m_relay->ReverseLookup(address, names);
}

} // namespace wz::services
