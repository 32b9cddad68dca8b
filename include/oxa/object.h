// The object model shared by the module and its host: reference-counted objects that offer
// interfaces named by 32-bit IDs. An interface is a table of operations in a fixed slot order;
// every interface starts with the three operations of IObject. No exception crosses an
// interface: every operation answers a result code.
#pragma once

#include "oxa/result.h"

#include <cstdint>

namespace oxa {

using iid_t = std::uint32_t;
using clsid_t = std::uint32_t;

struct IObject
{
    // Slot 0: adds one reference; answers the new count.
    virtual std::uint32_t AddRef() noexcept = 0;
    // Slot 1: drops one reference and destroys the object at zero; answers the new count.
    virtual std::uint32_t Release() noexcept = 0;
    // Slot 2: stores the interface `iid` with one reference for the caller in `out`, or null with
    // 0x80000001. The ID 0 names the object's first interface.
    virtual result_t QueryInterface(iid_t iid, void** out) noexcept = 0;
};

struct IServiceLocator : IObject
{
    static constexpr iid_t Iid = 0x84B5BC07;

    // Slot 3: the service `iid`, with one reference for the caller. `classId` narrows the choice
    // to the service of that class; 0 takes any.
    virtual result_t GetService(iid_t iid, clsid_t classId, void** out) noexcept = 0;
};

struct IObjectFactory : IObject
{
    static constexpr iid_t Iid = 0x80077A33;

    // Slot 3: creates an object that takes its services from `locator` and stores its interface
    // `iid` in `out`, with one reference for the caller.
    virtual result_t CreateInstance(IServiceLocator* locator, iid_t iid, void** out) noexcept = 0;
};

} // namespace oxa
