#include "internal/oxa/module_lock.h"

#include <atomic>

namespace oxa::detail {
namespace {

std::atomic<std::int32_t> g_objectCount{0};

} // namespace

ObjectModuleAutoLock::ObjectModuleAutoLock() noexcept
{
    ++g_objectCount;
}

ObjectModuleAutoLock::~ObjectModuleAutoLock()
{
    --g_objectCount;
}

std::int32_t ModuleObjectCount() noexcept
{
    return g_objectCount.load();
}

} // namespace oxa::detail
