/*
 * Answers the engine's reverse lookups by passing the address to a host resolver relay and
 * converting the names found to UTF-16.
 */
#include "facade_desktop/dnt/ip_resolver/dnt_ip_resolver.h"

#include "internal/helpers/host_resolver_relay/host_resolver_relay.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"

#include <cstdint>

namespace wz::dnt_facade {
namespace {

// How the relay configures the host's resolvers for the engine's lookups.
constexpr std::uint32_t ResolverConfiguration = 5000;

} // namespace

DntIpResolver::DntIpResolver(oxa::IServiceLocator* locator)
    : ObjectRootEx(locator), m_relay(helpers::host_resolver::CreateHostResolverRelay(Locator(), ResolverConfiguration))
{}

oxa::result_t DntIpResolver::Resolve(const oxa::string8_t& ipAddress,
                                     oxa::types::vector_t<oxa::string16_t>* names) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(names != nullptr);
        // The relay fills a local list, so a failed lookup cannot touch the caller's names.
        oxa::types::vector_t<oxa::string8_t> found;
        oxa::CheckResult(m_relay->ReverseLookup(ipAddress, &found));
        for (const oxa::string8_t& name : found) {
            // Appends without clearing or removing duplicates: a list holding "a" becomes "a",
            // "b", "c" after a lookup that finds "b" and "c".
            names->push_back(helpers::text::CastToUtf16(name));
        }
    });
}

} // namespace wz::dnt_facade
