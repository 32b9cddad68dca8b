// The host's service locator: serves the services published in it by interface ID and, when the
// caller names one, by class ID (0 takes the first published under the interface ID). A missing
// service is 0x8000004C. The locator holds one reference to each published service until it goes,
// so declare it after its services. Any thread may call it.
//
// A locator made over a parent is one component's own: an interface ID published or failed in it
// is answered by it alone, and every other request goes on to the parent, which it holds a
// reference to. So two components can each find their own service under one ID (the URL database
// of anti-malware, another one of anti-phishing) while sharing all the rest.
#pragma once

#include "host/host_object.h"
#include "oxa/object.h"

#include <map>
#include <mutex>
#include <vector>

namespace wz::host {

class ServiceLocator final : public HostObject<oxa::IServiceLocator>
{
public:
    ServiceLocator() = default;
    // `parent` is not null.
    explicit ServiceLocator(oxa::IServiceLocator* parent);
    ~ServiceLocator();

    oxa::result_t GetService(oxa::iid_t iid, oxa::clsid_t classId, void** out) noexcept override;

    // Serves `service` as its interface I, and as the service of class `classId` when that is not 0.
    template <class I>
    void Publish(I* service, oxa::clsid_t classId = 0)
    {
        Publish(I::Iid, classId, service, service);
    }
    // Answers `code` for `iid` from now on, whatever is published: a host whose service fails.
    void Fail(oxa::iid_t iid, oxa::result_t code);

    // The interface IDs asked for, in order, those that went on to the parent included.
    std::vector<oxa::iid_t> Requests() const;

private:
    struct Entry
    {
        oxa::iid_t iid;
        oxa::clsid_t classId;
        oxa::IObject* object;
        void* pointer;
    };

    void Publish(oxa::iid_t iid, oxa::clsid_t classId, oxa::IObject* object, void* pointer);

    oxa::IServiceLocator* const m_parent = nullptr;
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::map<oxa::iid_t, oxa::result_t> m_failures;
    std::vector<oxa::iid_t> m_requests;
};

} // namespace wz::host
