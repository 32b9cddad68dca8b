// The subscription side of a component that publishes events: the component derives from
// EventDispatcher<ISubscription, IEvents>, which implements ISubscription's slot 3
// `Subscribe(IEvents*)` and slot 4 `Unsubscribe(IEvents*)`, and names ISubscription in its
// interface list. To publish, the component takes a snapshot with GetSubscribers and calls every
// subscriber of it, for instance through NotifySubscribers.
//
// The subscribers are kept in a copy-on-write list: a list that no snapshot shares is changed in
// place, a shared one is copied with the change and the copy becomes current. A snapshot therefore
// never changes while it is walked; a subscriber added or removed during a notification takes
// effect from the next one. One interface may be subscribed several times and then receives each
// event as often; Unsubscribe removes its first entry.
//
// Any thread may subscribe, unsubscribe and publish at once. The lock only guards the current
// list; no subscriber is called and no reference released under it, so a subscriber may subscribe
// or unsubscribe from inside an event. Subscribers are released when the last snapshot of their
// list and the dispatcher are gone.
#pragma once

#include "internal/oxa/boundary.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/vector.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace oxa {

namespace detail {

// One version of the subscriber list. It belongs to the dispatcher alone while its count is 1.
template <class IEvents>
struct SubscriberList
{
    std::atomic<std::uint32_t> references{1};
    types::vector_t<objptr_t<IEvents>> entries;

    bool IsExclusive() const noexcept
    {
        // Acquire: a snapshot's last reads of the entries happen before the change in place.
        return references.load(std::memory_order_acquire) == 1;
    }

    static void Release(SubscriberList* list) noexcept
    {
        if (list != nullptr && list->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete list;
        }
    }
};

} // namespace detail

template <class ISubscription, class IEvents>
class EventDispatcher;

// The subscribers at the moment it was taken, in subscription order. It keeps its list, and so its
// subscribers, alive until it is destroyed. Read it on any thread; it is not changed.
template <class IEvents>
class Subscribers
{
public:
    Subscribers(const Subscribers&) = delete;
    Subscribers& operator=(const Subscribers&) = delete;
    Subscribers(Subscribers&& other) noexcept : m_list(std::exchange(other.m_list, nullptr))
    {}
    Subscribers& operator=(Subscribers&& other) noexcept
    {
        Subscribers(std::move(other)).Swap(*this);
        return *this;
    }
    ~Subscribers()
    {
        detail::SubscriberList<IEvents>::Release(m_list);
    }

    const objptr_t<IEvents>* begin() const noexcept // NOLINT(readability-identifier-naming): range-for
    {
        return m_list == nullptr ? nullptr : m_list->entries.begin();
    }
    const objptr_t<IEvents>* end() const noexcept // NOLINT(readability-identifier-naming): range-for
    {
        return m_list == nullptr ? nullptr : m_list->entries.end();
    }
    std::uint32_t size() const noexcept // NOLINT(readability-identifier-naming): container name
    {
        return m_list == nullptr ? 0 : m_list->entries.size();
    }

private:
    template <class, class>
    friend class EventDispatcher;

    // Takes over one reference of `list`.
    explicit Subscribers(detail::SubscriberList<IEvents>* list) noexcept : m_list(list)
    {}

    void Swap(Subscribers& other) noexcept
    {
        std::swap(m_list, other.m_list);
    }

    detail::SubscriberList<IEvents>* m_list;
};

template <class ISubscription, class IEvents>
class EventDispatcher : public ISubscription
{
public:
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Slot 3: adds `events` at the end; 0x80000046 for null, 0x80000041 when the list cannot grow
    // (the subscribers stay as they were).
    result_t Subscribe(IEvents* events) noexcept override;
    // Slot 4: removes the first entry of `events`; 0x8000004C when there is none.
    result_t Unsubscribe(IEvents* events) noexcept override;

    Subscribers<IEvents> GetSubscribers() const noexcept;

protected:
    // No memory for the empty list throws std::bad_alloc.
    EventDispatcher();
    ~EventDispatcher();

private:
    using List = detail::SubscriberList<IEvents>;

    mutable platform::RecursiveLock m_lock;
    // Never null; replaced under the lock.
    List* m_current;
};

// Calls `event` with `args` on every subscriber of `subscribers`, in order. A failing subscriber
// does not keep the others from their event; the results are not looked at.
template <class IEvents, class... Params, class... Args>
void NotifySubscribers(const Subscribers<IEvents>& subscribers, result_t (IEvents::*event)(Params...) noexcept,
                       Args&&... args) noexcept
{
    for (const objptr_t<IEvents>& subscriber : subscribers) {
        static_cast<void>(((*subscriber).*event)(args...));
    }
}

// Definitions.

template <class ISubscription, class IEvents>
EventDispatcher<ISubscription, IEvents>::EventDispatcher() : m_current(new List)
{}

template <class ISubscription, class IEvents>
EventDispatcher<ISubscription, IEvents>::~EventDispatcher()
{
    List::Release(m_current);
}

template <class ISubscription, class IEvents>
result_t EventDispatcher<ISubscription, IEvents>::Subscribe(IEvents* events) noexcept
{
    if (events == nullptr) {
        // Publishers call every entry: a null one has no place in the list.
        return result::InvalidArgument;
    }
    return AtBoundarySilently([&] {
        objptr_t<IEvents> added(events);
        List* replaced = nullptr;
        {
            const std::lock_guard lock(m_lock);
            if (m_current->IsExclusive()) {
                m_current->entries.push_back(std::move(added));
                return;
            }
            auto copy = std::make_unique<List>();
            copy->entries.reserve(m_current->entries.size() + 1);
            copy->entries.append(m_current->entries.begin(), m_current->entries.end());
            copy->entries.push_back(std::move(added));
            replaced = std::exchange(m_current, copy.release());
        }
        List::Release(replaced);
    });
}

template <class ISubscription, class IEvents>
result_t EventDispatcher<ISubscription, IEvents>::Unsubscribe(IEvents* events) noexcept
{
    return AtBoundarySilently([&] {
        // Released after the lock is left: the subscriber may go with this reference.
        objptr_t<IEvents> removed;
        List* replaced = nullptr;
        {
            const std::lock_guard lock(m_lock);
            auto& entries = m_current->entries;
            const auto found = std::find_if(entries.begin(), entries.end(),
                                            [events](const objptr_t<IEvents>& entry) { return entry.Get() == events; });
            if (found == entries.end()) {
                return result::NotFound;
            }
            if (m_current->IsExclusive()) {
                removed = std::move(*found);
                entries.erase(found);
                return result::Ok;
            }
            auto copy = std::make_unique<List>();
            copy->entries.reserve(entries.size() - 1);
            copy->entries.append(entries.begin(), found);
            copy->entries.append(found + 1, entries.end());
            replaced = std::exchange(m_current, copy.release());
        }
        List::Release(replaced);
        return result::Ok;
    });
}

template <class ISubscription, class IEvents>
Subscribers<IEvents> EventDispatcher<ISubscription, IEvents>::GetSubscribers() const noexcept
{
    const std::lock_guard lock(m_lock);
    m_current->references.fetch_add(1, std::memory_order_relaxed);
    return Subscribers<IEvents>(m_current);
}

} // namespace oxa
