// Weak references: a way to reach an object while it lives without keeping it alive. A class
// whose objects may be watched so derives from WeaklyReferenced; Object<T> then drops the count to
// zero and marks the object gone in one step under the cell's lock, so a weak reference never
// revives an object that is on its way out, whatever thread lets go of the last reference.
// Weak references may be copied and locked from any thread.
#pragma once

#include "oxa/objptr.h"

#include <memory>
#include <mutex>
#include <utility>

namespace oxa {

namespace detail {

// Shared by an object and its weak references; outlives the object.
struct WeakCell
{
    std::mutex mutex;
    // False from the moment the last reference went.
    bool alive = true;
};

} // namespace detail

// The base of a watched class. It must be public: Object<T>::Release looks for it, and refuses to
// compile a class that hides it. It is never copied or moved, so that each object has a cell of its
// own.
class WeaklyReferenced
{
public:
    WeaklyReferenced(const WeaklyReferenced&) = delete;
    WeaklyReferenced(WeaklyReferenced&&) = delete;
    WeaklyReferenced& operator=(const WeaklyReferenced&) = delete;
    WeaklyReferenced& operator=(WeaklyReferenced&&) = delete;

    const std::shared_ptr<detail::WeakCell>& WeakCell() const noexcept
    {
        return m_cell;
    }

protected:
    WeaklyReferenced() = default;
    ~WeaklyReferenced() = default;

private:
    // Made with the object, so that no reference can fail for want of memory.
    std::shared_ptr<detail::WeakCell> m_cell = std::make_shared<detail::WeakCell>();
};

// A weak reference to the interface I of a WeaklyReferenced object.
template <class I>
class weakptr_t
{
public:
    weakptr_t() noexcept = default;
    weakptr_t(I* object, std::shared_ptr<detail::WeakCell> cell) noexcept : m_object(object), m_cell(std::move(cell))
    {}

    // A reference for the caller while the object lives; null once its last reference went.
    objptr_t<I> Lock() const
    {
        if (!m_cell) {
            return nullptr;
        }
        const std::lock_guard lock(m_cell->mutex);
        return m_cell->alive ? objptr_t<I>(m_object) : nullptr;
    }

    void Reset() noexcept
    {
        m_object = nullptr;
        m_cell.reset();
    }

private:
    I* m_object = nullptr;
    std::shared_ptr<detail::WeakCell> m_cell;
};

} // namespace oxa
