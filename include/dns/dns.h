// The host's name resolution: a forward resolver and a reverse lookuper, created through the
// host's factory provider, configured, and wrapped in the host's shared DNS cache. Both answer
// 0x8000004C when nothing is found. Calls block for as long as the host's resolver takes; any
// thread.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace dns {

inline constexpr oxa::clsid_t ForwardResolverClassId = 0xF092C894;
inline constexpr oxa::clsid_t ReverseLookuperClassId = 0xE8E3BD9C;

// The host's own options of one lookup; the module passes both as zero.
struct ResolveOptions
{
    std::uint32_t value = 0;
    bool flag = false;
};

struct IForwardResolver : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0xBD2CE545;

    // Slot 3: the addresses of `host`, as texts, appended to `addresses`.
    virtual oxa::result_t Resolve(const oxa::string16_t& host, const ResolveOptions* options,
                                  oxa::types::vector_t<oxa::string8_t>* addresses) noexcept = 0;
};

struct IReverseLookuper : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x2B7B7D60;

    // Slot 3: the host names of the address text `address`, appended to `names`.
    virtual oxa::result_t Lookup(const oxa::string8_t& address, const ResolveOptions* options,
                                 oxa::types::vector_t<oxa::string16_t>* names) noexcept = 0;
};

// Offered by the forward resolver and the reverse lookuper.
struct IResolverConfiguration : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x484154FF;

    // Slot 3: the host's own configuration value.
    virtual oxa::result_t Configure(std::uint32_t value) noexcept = 0;
};

struct IDnsCache : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x4BC2DF50;

    // Slot 3: a resolver that answers through the shared cache and asks `resolver` what the cache
    // does not know, with one reference for the caller.
    virtual oxa::result_t CreateCachedForwardResolver(IForwardResolver* resolver,
                                                      IForwardResolver** cached) noexcept = 0;
    // Slot 4: the same for a reverse lookuper.
    virtual oxa::result_t CreateCachedReverseLookuper(IReverseLookuper* lookuper,
                                                      IReverseLookuper** cached) noexcept = 0;
};

} // namespace dns
