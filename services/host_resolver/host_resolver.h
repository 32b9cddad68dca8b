// The component behind class 0x20FDAD7E: the host creates it through the module's class table
// and hands it to whoever resolves names. It owns one host resolver relay, made when it is built,
// and answers both resolver interfaces by passing each call to the relay unchanged; a relay that
// cannot be made fails the creation. Any thread, as the relay.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "wz/host_resolver/host_resolver.h"

namespace wz::services {

class HostResolver : public wz::services::IHostResolver,
                     public wz::engines::IHostResolver,
                     public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                     oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::services::IHostResolver, wz::engines::IHostResolver>;

    explicit HostResolver(oxa::IServiceLocator* locator);

    // Slots 3 and 4 of both interfaces.
    oxa::result_t Lookup(const oxa::string8_t& host, oxa::types::vector_t<oxa::string8_t>* addresses) noexcept override;
    oxa::result_t ReverseLookup(const oxa::string8_t& address,
                                oxa::types::vector_t<oxa::string8_t>* names) noexcept override;

private:
    const oxa::objptr_t<wz::services::IHostResolver> m_relay;
};

} // namespace wz::services
