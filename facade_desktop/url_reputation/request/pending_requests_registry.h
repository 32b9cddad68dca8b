// The requests of one analyzer that have started and not yet told their notifier, so that the
// analyzer can cancel them all when it goes. It holds no references: a request leaves it when it
// notifies, and a pending request is kept alive by its lookup. Any thread; each operation holds
// the registry's lock for its own length only, so a request may call it under its own lock.
#pragma once

#include "facade_desktop/url_reputation/request/request_interfaces.h"
#include "oxa/objptr.h"
#include "wz/url_reputation/async_request.h"

#include <mutex>
#include <set>

namespace wz::url_reputation::internal {

class PendingRequestsRegistry final : public IPendingRequestsRegistry
{
public:
    PendingRequestsRegistry() = default;
    PendingRequestsRegistry(const PendingRequestsRegistry&) = delete;
    PendingRequestsRegistry& operator=(const PendingRequestsRegistry&) = delete;

    // A request registered twice is there once.
    void Register(IAsyncRequest* request) override;
    void Unregister(IAsyncRequest* request) override;
    bool IsRegistered(IAsyncRequest* request) override;
    // The request with the lowest address.
    oxa::objptr_t<IAsyncRequest> TakeFirst() override;

private:
    std::mutex m_mutex;
    std::set<IAsyncRequest*> m_requests;
};

} // namespace wz::url_reputation::internal
