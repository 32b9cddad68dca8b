#include "services/webnetstat/qmr_callback_manager.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

#include <algorithm>

namespace webnetstat {

using pnx::qmr4urls::IUrlInfoAsyncCallback;

QmrCallbackManager::QmrCallbackManager(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t QmrCallbackManager::Register(const void* key, IUrlInfoAsyncCallback* callback) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(key != nullptr && callback != nullptr);
        // The node is made before the lock is taken, so that only the splice runs under it.
        std::list<Registration> added;
        added.emplace_back(key, oxa::objptr_t<IUrlInfoAsyncCallback>(callback));
        const std::lock_guard lock(m_mutex);
        m_registry.splice(m_registry.end(), added);
    });
}

oxa::result_t QmrCallbackManager::Take(const void* key, IUrlInfoAsyncCallback** callback) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(key != nullptr && callback != nullptr);
        std::list<Registration> taken;
        {
            const std::lock_guard lock(m_mutex);
            const auto found =
                std::find_if(m_registry.begin(), m_registry.end(),
                             [&](const Registration& registration) { return registration.first == key; });
            if (found == m_registry.end()) {
                return oxa::result::False;
            }
            taken.splice(taken.end(), m_registry, found);
        }
        *callback = taken.front().second.Detach();
        return oxa::result::Ok;
    });
}

oxa::result_t QmrCallbackManager::RemoveAll() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        std::list<Registration> removed;
        {
            const std::lock_guard lock(m_mutex);
            removed.swap(m_registry);
        }
    });
}

oxa::result_t QmrCallbackManager::Remove(IUrlInfoAsyncCallback* callback) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(callback != nullptr);
        std::list<Registration> removed;
        {
            const std::lock_guard lock(m_mutex);
            const auto found =
                std::find_if(m_registry.begin(), m_registry.end(),
                             [&](const Registration& registration) { return registration.second.Get() == callback; });
            if (found == m_registry.end()) {
                return oxa::result::False;
            }
            removed.splice(removed.end(), m_registry, found);
        }
        return oxa::result::Ok;
    });
}

} // namespace webnetstat
