// The module's one way to the host's name resolution: a relay that creates the host's forward
// resolver and reverse lookuper, configures both with one value, wraps them in the host's shared
// DNS cache and offers forward and reverse lookups on UTF-8 text, with traces and a warning when
// DNS is slow. The relay holds no lock: after Initialize its members do not change, so any
// thread may look up at any time, and lookups block the caller for as long as the host takes.
#pragma once

#include "dns/dns.h"
#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/host_resolver/host_resolver.h"

#include <cstdint>

namespace wz::helpers::host_resolver {

class HostResolverRelay : public wz::services::IHostResolver,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::services::IHostResolver>;

    explicit HostResolverRelay(oxa::IServiceLocator* locator);

    // Takes the DNS cache of the locator (a missing one throws GetInterfaceException), then for
    // each side creates the host's resolver (CreateInstanceException naming its class),
    // configures it with `value` and has the cache wrap it (CheckResultFailedException with the
    // host's code). The wrapped objects replace those held before. Call it before the relay is
    // shared.
    void Initialize(std::uint32_t value);

    // Slot 3. A name that is not found is 0 with no address; another failure of the host is
    // traced and answered. An empty host fails the check.
    oxa::result_t Lookup(const oxa::string8_t& host, oxa::types::vector_t<oxa::string8_t>* addresses) noexcept override;
    // Slot 4, the same for the names of an address.
    oxa::result_t ReverseLookup(const oxa::string8_t& address,
                                oxa::types::vector_t<oxa::string8_t>* names) noexcept override;

private:
    oxa::objptr_t<dns::IForwardResolver> m_forward;
    oxa::objptr_t<dns::IReverseLookuper> m_reverse;
};

// A relay built through `locator` and initialized with `value`, with the caller's one reference.
// A null locator throws CheckFailedException; a relay that cannot be built throws
// CreateInstanceException naming wz::services::IHostResolver; Initialize's failures pass on.
oxa::objptr_t<wz::services::IHostResolver> CreateHostResolverRelay(oxa::IServiceLocator* locator, std::uint32_t value);

} // namespace wz::helpers::host_resolver
