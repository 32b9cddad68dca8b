// Name resolution over the host's DNS services and their shared cache. The host creates the
// resolver (class 0x20FDAD7E) through the module's class table and hands it to those who need
// it, such as CreateResolvedUrl; no module code looks it up. Lookups block the calling thread for
// as long as the host's resolver takes; any thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

namespace wz::services {

inline constexpr oxa::clsid_t HostResolverClassId = 0x20FDAD7E;

struct IHostResolver : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x41856641;

    // Slot 3: the addresses of the UTF-8 `host`, as texts, in the resolver's order, in place of
    // what `addresses` held. A name that is not found is 0 with no address.
    virtual oxa::result_t Lookup(const oxa::string8_t& host,
                                 oxa::types::vector_t<oxa::string8_t>* addresses) noexcept = 0;
    // Slot 4: the host names (UTF-8) of `address`, in the resolver's order, in place of what
    // `names` held. An address that is not found is 0 with no name.
    virtual oxa::result_t ReverseLookup(const oxa::string8_t& address,
                                        oxa::types::vector_t<oxa::string8_t>* names) noexcept = 0;
};

} // namespace wz::services

namespace wz::engines {

// The same resolver, as the engines ask for it.
struct IHostResolver : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xACA8563E;

    virtual oxa::result_t Lookup(const oxa::string8_t& host,
                                 oxa::types::vector_t<oxa::string8_t>* addresses) noexcept = 0;
    virtual oxa::result_t ReverseLookup(const oxa::string8_t& address,
                                        oxa::types::vector_t<oxa::string8_t>* names) noexcept = 0;
};

} // namespace wz::engines
