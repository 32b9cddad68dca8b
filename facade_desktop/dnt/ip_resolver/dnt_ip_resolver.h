// The component behind class 0x71E4BD11 (wz/dnt_facade/dnt_facade.h): the host names of an IP
// address, which the tracking-protection engine asks for, found through the module's relay to the
// host's name resolution. It keeps its relay from construction on. Any thread: the relay takes
// concurrent lookups, and each lookup blocks the caller for as long as the host takes.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "wz/dnt_engine/engine.h"
#include "wz/host_resolver/host_resolver.h"

namespace wz::dnt_facade {

class DntIpResolver : public wz::dnt_engine::IIpResolver,
                      public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                      oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<wz::dnt_engine::IIpResolver>;

    // A relay that cannot be built fails the construction as the relay's creation does.
    explicit DntIpResolver(oxa::IServiceLocator* locator);

    // Appends the names, in the host's order, to those `names` holds. A failed lookup answers its
    // code with `names` unchanged; a name that is no UTF-8 fails the call after the names before
    // it were appended.
    oxa::result_t Resolve(const oxa::string8_t& ipAddress,
                          oxa::types::vector_t<oxa::string16_t>* names) noexcept override;

private:
    const oxa::objptr_t<wz::services::IHostResolver> m_relay;
};

} // namespace wz::dnt_facade
