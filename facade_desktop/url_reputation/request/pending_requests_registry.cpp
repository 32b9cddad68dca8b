#include "facade_desktop/url_reputation/request/pending_requests_registry.h"

#include <memory>

namespace wz::url_reputation::internal {

void PendingRequestsRegistry::Register(IAsyncRequest* request)
{
    const std::lock_guard lock(m_mutex);
    m_requests.insert(request);
}

void PendingRequestsRegistry::Unregister(IAsyncRequest* request)
{
    const std::lock_guard lock(m_mutex);
    m_requests.erase(request);
}

bool PendingRequestsRegistry::IsRegistered(IAsyncRequest* request)
{
    const std::lock_guard lock(m_mutex);
    return m_requests.contains(request);
}

oxa::objptr_t<IAsyncRequest> PendingRequestsRegistry::TakeFirst()
{
    const std::lock_guard lock(m_mutex);
    if (m_requests.empty()) {
        return nullptr;
    }
    // Referenced under the lock: a request that notifies meanwhile keeps itself alive until it has
    // left the registry, which waits for this lock.
    oxa::objptr_t<IAsyncRequest> first(*m_requests.begin());
    m_requests.erase(m_requests.begin());
    return first;
}

std::shared_ptr<IPendingRequestsRegistry> CreatePendingRequestsRegistry()
{
    return std::make_shared<PendingRequestsRegistry>();
}

} // namespace wz::url_reputation::internal
