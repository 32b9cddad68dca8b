#include "host/service_locator.h"

#include <algorithm>
#include <new>

namespace wz::host {

ServiceLocator::ServiceLocator(oxa::IServiceLocator* parent) : m_parent(parent)
{
    m_parent->AddRef();
}

ServiceLocator::~ServiceLocator()
{
    for (const Entry& entry : m_entries) {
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
    {
        const std::lock_guard lock(m_mutex);
        try {
            m_requests.push_back(iid);
        } catch (const std::bad_alloc&) {
            return oxa::result::OutOfMemory;
        }
        if (const auto failure = m_failures.find(iid); failure != m_failures.end()) {
            return failure->second;
        }
        const bool published =
            std::any_of(m_entries.begin(), m_entries.end(), [iid](const Entry& entry) { return entry.iid == iid; });
        if (published || m_parent == nullptr) {
            const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
                return entry.iid == iid && (classId == 0 || entry.classId == classId);
            });
            if (found == m_entries.end()) {
                return oxa::result::NotFound;
            }
            found->object->AddRef();
            *out = found->pointer;
            return oxa::result::Ok;
        }
    }
    // No lock is held while the parent answers.
    return m_parent->GetService(iid, classId, out);
}

void ServiceLocator::Fail(oxa::iid_t iid, oxa::result_t code)
{
    const std::lock_guard lock(m_mutex);
    m_failures[iid] = code;
}

std::vector<oxa::iid_t> ServiceLocator::Requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void ServiceLocator::Publish(oxa::iid_t iid, oxa::clsid_t classId, oxa::IObject* object, void* pointer)
{
    const std::lock_guard lock(m_mutex);
    m_entries.push_back({iid, classId, object, pointer});
    object->AddRef();
}

} // namespace wz::host
