// The host's service locator: serves the services published in it by interface ID and, when the
// caller names one, by class ID (0 takes the first published under the interface ID). A missing
// service is 0x8000004C. The locator holds one reference to each published service until it goes,
// so declare it after its services. Any thread may call it. Publications and failures are only
// ever added, so a request reads them without a lock and host threads that ask at once do not
// wait for each other, unless the requests are being kept.
//
// A locator made over a parent is one component's own: an interface ID published or failed in it
// is answered by it alone, and every other request goes on to the parent, which it holds a
// reference to. So two components can each find their own service under one ID (the URL database
// of anti-malware, another one of anti-phishing) while sharing all the rest.
#pragma once

#include "host/host_object.h"
#include "oxa/object.h"

#include <array>
#include <atomic>
#include <cstddef>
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

    // Serves `service` as its interface I, and as the service of class `classId` when that is not
    // 0. A locator holds up to 256 services; one more throws std::length_error.
    template <class I>
    void Publish(I* service, oxa::clsid_t classId = 0)
    {
        Publish(I::Iid, classId, service, service);
    }
    // Answers `code` for `iid` from now on, whatever is published: a host whose service fails. Up
    // to 64 such calls; one more throws std::length_error.
    void Fail(oxa::iid_t iid, oxa::result_t code);

    // Whether the interface IDs asked for are kept for Requests(): at first they are, for the
    // tests that look at them. A host that runs for long turns that off, since the record grows
    // with each request and each request then takes the lock alone.
    void KeepRequests(bool keep);
    // The interface IDs asked for while they were kept, in order, those that went on to the
    // parent included.
    std::vector<oxa::iid_t> Requests() const;
    // The interface IDs published in this locator itself, each once, in the order of their first
    // publication: what a test can withhold from a component, one at a time.
    std::vector<oxa::iid_t> PublishedInterfaces() const;

private:
    struct Entry
    {
        oxa::iid_t iid;
        oxa::clsid_t classId;
        oxa::IObject* object;
        void* pointer;
    };
    struct Failure
    {
        oxa::iid_t iid;
        oxa::result_t code;
    };

    void Publish(oxa::iid_t iid, oxa::clsid_t classId, oxa::IObject* object, void* pointer);
    // The code of the latest failure of `iid`, or null.
    const Failure* FailureOf(oxa::iid_t iid) const noexcept;

    oxa::IServiceLocator* const m_parent = nullptr;
    // An element is written before the count that covers it, and never again.
    std::array<Entry, 256> m_entries{};
    std::atomic<std::size_t> m_published{0};
    std::array<Failure, 64> m_failures{};
    std::atomic<std::size_t> m_failed{0};
    std::atomic<bool> m_keepRequests{true};
    // Taken by whatever writes: publications, failures and the kept requests.
    mutable std::mutex m_mutex;
    std::vector<oxa::iid_t> m_requests;
};

} // namespace wz::host
