#include "services/webnetstat/qmr_callback_manager.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/exception.h"

namespace webnetstat {

using pnx::qmr4urls::IUrlInfoAsyncCallback;

namespace {

constexpr std::uint64_t Oldest = 0;

} // namespace

QmrCallbackManager::QmrCallbackManager(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

oxa::result_t QmrCallbackManager::Register(const void* key, IUrlInfoAsyncCallback* callback) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(key != nullptr && callback != nullptr);
        // Two registrations racing may link in either order; each is older than any that starts
        // after it has returned, which is all that Take and Remove rely on.
        const Order order = m_nextOrder.fetch_add(1, std::memory_order_relaxed);
        Registry registration{{order, Registration{key, oxa::objptr_t<IUrlInfoAsyncCallback>(callback)}}};
        KeyIndex byKey{{key, order}};
        CallbackIndex byCallback{{callback, order}};
        const std::lock_guard lock(m_mutex);
        m_registry.merge(registration);
        m_byKey.merge(byKey);
        m_byCallback.merge(byCallback);
    });
}

oxa::result_t QmrCallbackManager::Take(const void* key, IUrlInfoAsyncCallback** callback) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(key != nullptr && callback != nullptr);
        Nodes taken;
        {
            const std::lock_guard lock(m_mutex);
            const auto found = m_byKey.lower_bound({key, Oldest});
            if (found == m_byKey.end() || found->first != key) {
                return oxa::result::False;
            }
            taken = Unlink(found->second);
        }
        *callback = taken.registration.mapped().second.Detach();
        return oxa::result::Ok;
    });
}

oxa::result_t QmrCallbackManager::RemoveAll() noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        Registry removed;
        KeyIndex byKey;
        CallbackIndex byCallback;
        const std::lock_guard lock(m_mutex);
        removed.swap(m_registry);
        byKey.swap(m_byKey);
        byCallback.swap(m_byCallback);
    });
}

oxa::result_t QmrCallbackManager::Remove(IUrlInfoAsyncCallback* callback) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(callback != nullptr);
        Nodes removed;
        const std::lock_guard lock(m_mutex);
        const auto found = m_byCallback.lower_bound({callback, Oldest});
        if (found == m_byCallback.end() || found->first != callback) {
            return oxa::result::False;
        }
        removed = Unlink(found->second);
        return oxa::result::Ok;
    });
}

QmrCallbackManager::Nodes QmrCallbackManager::Unlink(Order order)
{
    Nodes nodes{m_registry.extract(order), {}, {}};
    const Registration& registration = nodes.registration.mapped();
    nodes.key = m_byKey.extract({registration.first, order});
    nodes.callback = m_byCallback.extract({registration.second.Get(), order});
    return nodes;
}

} // namespace webnetstat
