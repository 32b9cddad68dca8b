// The registry of the asynchronous lookups that the statistics client has under way: each
// callback is kept under the address of the notify object it answers, so that a Cancel for that
// notify finds the oldest of its lookups and a callback that is answered takes itself out. The
// registry holds one reference to each callback, and each callback one to the manager (as its
// remover), so the owner empties the registry when it goes. A cloud that holds thousands of
// lookups at once must not make each answer search them all: the registrations are numbered in
// order and indexed by key and by callback, so that the oldest of either is found in logarithmic
// time. Any thread; the nodes are made and freed outside the lock, which is held only to link
// them, and never while a callback is released.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "pnx/qmr4urls/url_info_service.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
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
    using Callback = pnx::qmr4urls::IUrlInfoAsyncCallback;
    // Registration order: a smaller number is an older pair.
    using Order = std::uint64_t;
    using Registration = std::pair<const void*, oxa::objptr_t<Callback>>;
    using Registry = std::map<Order, Registration>;
    using KeyIndex = std::set<std::pair<const void*, Order>>;
    using CallbackIndex = std::set<std::pair<const Callback*, Order>>;

    // A registration's nodes, made or unlinked under the lock and freed by their holder outside it.
    struct Nodes
    {
        Registry::node_type registration;
        KeyIndex::node_type key;
        CallbackIndex::node_type callback;
    };
    // Unlinks the pair of `order` from the registry and both indices; the caller holds the lock.
    Nodes Unlink(Order order);

    std::atomic<Order> m_nextOrder{0};
    std::mutex m_mutex;
    Registry m_registry;
    KeyIndex m_byKey;
    CallbackIndex m_byCallback;
};

} // namespace webnetstat
