// The reference counting and QueryInterface of a host object that offers one interface I (also
// as the ID 0; only as 0 when I has no ID of its own, as the host's interfaces that it hands the
// module directly). A host object belongs to whoever made it (the host program, a test) and never
// deletes itself; it is no part of the module's object count. Its count starts at 0 and says how
// many references others still hold (negative after a surplus Release), so that the owner can
// check, before it lets the object go, that nobody holds one any more, or wait until nobody does.
// Any thread may call it. QueryHostInterface answers for a host object that counts its references
// in a way of its own.
#pragma once

#include "oxa/object.h"
#include "oxa/result.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace wz::host {

// 0, which every object answers, and the interface's own ID where it has one other than 0.
template <class I>
constexpr bool HostInterfaceAnswers(oxa::iid_t iid) noexcept
{
    if constexpr (requires { requires I::Iid != 0; }) {
        return iid == 0 || iid == I::Iid;
    } else {
        return iid == 0;
    }
}

// QueryInterface of a host object that offers the one interface I.
template <class I>
oxa::result_t QueryHostInterface(I& object, oxa::iid_t iid, void** out) noexcept
{
    if (out == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (!HostInterfaceAnswers<I>(iid)) {
        *out = nullptr;
        return oxa::result::NoInterface;
    }
    object.AddRef();
    *out = &object;
    return oxa::result::Ok;
}

template <class I>
class HostObject : public I
{
public:
    HostObject() = default;
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    std::uint32_t AddRef() noexcept override
    {
        const std::lock_guard lock(m_mutex);
        return static_cast<std::uint32_t>(++m_references);
    }
    // The count changes under the lock, so an owner that sees it reach 0 in WaitUntilUnreferenced
    // may destroy the object at once: the releasing thread is done with it.
    std::uint32_t Release() noexcept override
    {
        const std::lock_guard lock(m_mutex);
        const std::int32_t references = --m_references;
        if (references <= 0) {
            m_unreferenced.notify_all();
        }
        return static_cast<std::uint32_t>(references);
    }
    oxa::result_t QueryInterface(oxa::iid_t iid, void** out) noexcept override
    {
        return QueryHostInterface<I>(*this, iid, out);
    }

    std::int32_t References() const noexcept
    {
        const std::lock_guard lock(m_mutex);
        return m_references;
    }

    // Returns once nobody holds a reference: for an owner whose object others may still let go
    // on their own threads, after they have called it for the last time.
    void WaitUntilUnreferenced() const noexcept
    {
        std::unique_lock lock(m_mutex);
        m_unreferenced.wait(lock, [this] { return m_references <= 0; });
    }

protected:
    ~HostObject() = default;

private:
    // A mutex and a condition variable rather than an atomic wait, which the standard library of
    // MinGW-w64 GCC 12 can fail to wake.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_unreferenced;
    std::int32_t m_references = 0;
};

} // namespace wz::host
