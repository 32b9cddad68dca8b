/*
 * Approves or refuses blocks for two features by the same steps: check for an injected fault,
 * record the question, then let Answer consult the approver's RefusedHosts. The two differ in
 * where the host name comes from: the harmful-site approver extracts it from a URL, the adware
 * approver is given it. Each has its own list and failure, so a change to one does not affect the
 * other.
 */
#include "host/block_approvers.h"

#include "host/ascii.h"
#include "host/host_call_faults.h"
#include "host/url_host.h"
#include "host/utf8_text.h"
#include "internal/oxa/boundary.h"

#include <algorithm>
#include <utility>

namespace wz::host {
namespace {

// What both approvers do once they have kept the question: the failure set, or the answer.
oxa::result_t Answer(const RefusedHosts& refused, std::string_view host, std::uint8_t& approved)
{
    // The failure goes before the list, and `approved` is not written when it applies. Only a code
    // that oxa::Failed recognises counts; with any other the list decides.
    if (const oxa::result_t failure = refused.Failure(); oxa::Failed(failure)) {
        return failure;
    }
    approved = refused.Refuses(host) ? 0 : 1;
    return oxa::result::Ok;
}

} // namespace

RefusedHosts::RefusedHosts(std::vector<std::string> hosts) : m_hosts(std::move(hosts))
{}

void RefusedHosts::Refuse(std::string host)
{
    const std::lock_guard lock(m_mutex);
    // A name added twice is simply stored twice, which does not change the answer.
    m_hosts.push_back(std::move(host));
}

void RefusedHosts::Fail(oxa::result_t code)
{
    const std::lock_guard lock(m_mutex);
    m_failure = code;
}

oxa::result_t RefusedHosts::Failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

bool RefusedHosts::Refuses(std::string_view host) const
{
    const std::lock_guard lock(m_mutex);
    return std::any_of(m_hosts.begin(), m_hosts.end(),
                       [host](const std::string& refused) { return EqualIgnoringAsciiCase(refused, host); });
}

HarmfulBlockApprover::HarmfulBlockApprover(std::vector<std::string> refusedHosts) : m_refused(std::move(refusedHosts))
{}

oxa::result_t HarmfulBlockApprover::ApproveBlock(const wz::harmful::DetectionInfo& detection,
                                                 std::uint8_t& approved) noexcept
{
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        // The record keeps the URL in UTF-16 as it came; the UTF-8 copy is made for the
        // comparison, since the refused names are narrow strings.
        const std::u16string url(detection.url.view());
        m_asked.Add({url, detection.uniqueProcessId});
        const std::string text = Utf8(url);
        return Answer(m_refused, HostOfUrl(text), approved);
    });
}

void HarmfulBlockApprover::Refuse(std::string host)
{
    m_refused.Refuse(std::move(host));
}

void HarmfulBlockApprover::Fail(oxa::result_t code)
{
    m_refused.Fail(code);
}

std::vector<HarmfulApproval> HarmfulBlockApprover::Asked() const
{
    return m_asked.All();
}

AdwareBlockApprover::AdwareBlockApprover(std::vector<std::string> refusedHosts) : m_refused(std::move(refusedHosts))
{}

oxa::result_t AdwareBlockApprover::ApproveBlock(const wz::adware::AdwareSiteInfo& site, std::uint8_t& approved) noexcept
{
    // An injected fault returns before the question is recorded, unlike a failure set by Fail,
    // which Answer returns after the record is made.
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        std::string host(site.host.view());
        m_asked.Add({host, site.processId});
        return Answer(m_refused, host, approved);
    });
}

void AdwareBlockApprover::Refuse(std::string host)
{
    m_refused.Refuse(std::move(host));
}

void AdwareBlockApprover::Fail(oxa::result_t code)
{
    m_refused.Fail(code);
}

std::vector<AdwareApproval> AdwareBlockApprover::Asked() const
{
    return m_asked.All();
}

} // namespace wz::host
