// The registry of the asynchronous lookups that the statistics client has under way: each
// callback is kept under the address of the notify object it answers, so that a Cancel for that
// notify finds the oldest of its lookups and a callback that is answered takes itself out. The
// registry holds one reference to each callback, and each callback one to the manager (as its
// remover), so the owner empties the registry when it goes. Any thread; the lock is held only for
// the list operation, never while a callback is released.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "pnx/qmr4urls/url_info_service.h"

#include <list>
#include <mutex>
#include <utility>

namespace webnetstat {

struct ICallbackManager : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x315D96C5;

    // Slot 3: appends {key, callback}; an earlier pair with the same key stays where it is. A null
    // key or callback fails the check.
    virtual oxa::result_t Register(const void* key, pnx::qmr4urls::IUrlInfoAsyncCallback* callback) noexcept = 0;
    // Slot 4: removes the oldest pair with `key` and hands its reference over in `callback`;
    // oxa::result::False, with `callback` untouched, when no pair has the key.
    virtual oxa::result_t Take(const void* key, pnx::qmr4urls::IUrlInfoAsyncCallback** callback) noexcept = 0;
    // Slot 5: removes every pair, for the owner that goes.
    virtual oxa::result_t RemoveAll() noexcept = 0;
};

struct ICallbackRemover : oxa::IObject
{
    static constexpr oxa::iid_t Iid = 0x81C1FC50;

    // Slot 3: removes the oldest pair that holds `callback`; oxa::result::False when there is none.
    virtual oxa::result_t Remove(pnx::qmr4urls::IUrlInfoAsyncCallback* callback) noexcept = 0;
};

class QmrCallbackManager : public ICallbackManager,
                           public ICallbackRemover,
                           public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                           oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ICallbackManager, ICallbackRemover>;

    explicit QmrCallbackManager(oxa::IServiceLocator* locator);

    oxa::result_t Register(const void* key, pnx::qmr4urls::IUrlInfoAsyncCallback* callback) noexcept override;
    oxa::result_t Take(const void* key, pnx::qmr4urls::IUrlInfoAsyncCallback** callback) noexcept override;
    oxa::result_t RemoveAll() noexcept override;
    oxa::result_t Remove(pnx::qmr4urls::IUrlInfoAsyncCallback* callback) noexcept override;

private:
    using Registration = std::pair<const void*, oxa::objptr_t<pnx::qmr4urls::IUrlInfoAsyncCallback>>;

    std::mutex m_mutex;
    // In registration order.
    std::list<Registration> m_registry;
};

} // namespace webnetstat
