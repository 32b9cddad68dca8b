/*
 * Answers requests from two fixed arrays, one of published services and one of forced failures.
 * Writers fill the next free element under the mutex and then raise an atomic count; readers look
 * only at the elements below that count. As the arrays never move, a reader can go on while
 * another thread publishes. GetService tries a host call fault first, then a failure, then this
 * locator's services, and the parent last.
 */
#include "host/service_locator.h"

#include "host/host_call_faults.h"

#include <algorithm>
#include <new>
#include <span>
#include <stdexcept>

namespace wz::host {

ServiceLocator::ServiceLocator(oxa::IServiceLocator* parent) : m_parent(parent)
{
    m_parent->AddRef();
}

ServiceLocator::~ServiceLocator()
{
    // Gives back the reference that Publish took for each entry.
    for (const Entry& entry : std::span(m_entries).first(m_published.load())) {
        entry.object->Release();
    }
    if (m_parent != nullptr) {
        m_parent->Release();
    }
}

oxa::result_t ServiceLocator::GetService(oxa::iid_t iid, oxa::clsid_t classId, void** out) noexcept
{
    if (out == nullptr) {
        return oxa::result::InvalidArgument;
    }
    *out = nullptr;
    // Comes before the request is recorded, so a call that ends here does not show in Requests().
    if (const auto fault = HostCallFaults::ObjectCallFault(out)) {
        return *fault;
    }
    if (m_keepRequests.load(std::memory_order_relaxed)) {
        const std::lock_guard lock(m_mutex);
        try {
            m_requests.push_back(iid);
        } catch (const std::bad_alloc&) {
            return oxa::result::OutOfMemory;
        }
    }
    // Ahead of both lookups, so a failure also hides a service that only the parent has.
    if (const Failure* failure = FailureOf(iid); failure != nullptr) {
        return failure->code;
    }
    const auto entries = std::span(m_entries).first(m_published.load(std::memory_order_acquire));
    // Looks at the interface ID alone. With an ID published here for class 5 only, a request for
    // class 7 gets NotFound and does not reach the parent.
    const bool published =
        std::any_of(entries.begin(), entries.end(), [iid](const Entry& entry) { return entry.iid == iid; });
    if (!published && m_parent != nullptr) {
        return m_parent->GetService(iid, classId, out);
    }
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return entry.iid == iid && (classId == 0 || entry.classId == classId);
    });
    if (found == entries.end()) {
        return oxa::result::NotFound;
    }
    // The caller receives a reference of its own and must release it.
    found->object->AddRef();
    *out = found->pointer;
    return oxa::result::Ok;
}

const ServiceLocator::Failure* ServiceLocator::FailureOf(oxa::iid_t iid) const noexcept
{
    const auto failures = std::span(m_failures).first(m_failed.load(std::memory_order_acquire));
    // Searches backwards, so that a later Fail for the same ID replaces an earlier one.
    const auto latest =
        std::find_if(failures.rbegin(), failures.rend(), [iid](const Failure& failure) { return failure.iid == iid; });
    return latest == failures.rend() ? nullptr : &*latest;
}

void ServiceLocator::Fail(oxa::iid_t iid, oxa::result_t code)
{
    const std::lock_guard lock(m_mutex);
    const std::size_t failed = m_failed.load(std::memory_order_relaxed);
    if (failed == m_failures.size()) {
        throw std::length_error("wz::host::ServiceLocator::Fail: too many failures");
    }
    m_failures[failed] = {iid, code};
    m_failed.store(failed + 1, std::memory_order_release);
}

void ServiceLocator::KeepRequests(bool keep)
{
    m_keepRequests.store(keep, std::memory_order_relaxed);
}

std::vector<oxa::iid_t> ServiceLocator::Requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<oxa::iid_t> ServiceLocator::PublishedInterfaces() const
{
    std::vector<oxa::iid_t> interfaces;
    for (const Entry& entry : std::span(m_entries).first(m_published.load(std::memory_order_acquire))) {
        if (std::find(interfaces.begin(), interfaces.end(), entry.iid) == interfaces.end()) {
            interfaces.push_back(entry.iid);
        }
    }
    return interfaces;
}

void ServiceLocator::Publish(oxa::iid_t iid, oxa::clsid_t classId, oxa::IObject* object, void* pointer)
{
    const std::lock_guard lock(m_mutex);
    // Relaxed is enough, since the count changes only under the mutex held here.
    const std::size_t published = m_published.load(std::memory_order_relaxed);
    if (published == m_entries.size()) {
        throw std::length_error("wz::host::ServiceLocator::Publish: too many services");
    }
    m_entries[published] = {iid, classId, object, pointer};
    object->AddRef();
    // Last, and with release order: a thread that reads the new count also sees the finished entry
    // and the reference taken for it.
    m_published.store(published + 1, std::memory_order_release);
}

} // namespace wz::host
