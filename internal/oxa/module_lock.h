// The module object count: every object of the module holds one unit of it for its whole life,
// so that the host knows when the module may be unloaded. Any thread may change or read it.
#pragma once

#include <cstdint>

namespace oxa::detail {

// A base of every object of the module: it counts the object in while the object lives.
class ObjectModuleAutoLock
{
public:
    ObjectModuleAutoLock() noexcept;
    ObjectModuleAutoLock(const ObjectModuleAutoLock&) = delete;
    ObjectModuleAutoLock& operator=(const ObjectModuleAutoLock&) = delete;
    ~ObjectModuleAutoLock();
};

// How many objects of the module are alive now. The answer may be stale as soon as it is read.
std::int32_t ModuleObjectCount() noexcept;

} // namespace oxa::detail
