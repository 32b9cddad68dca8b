// What the host hands the harmful-site monitor and the adware blocker to approve a block, with no
// user to ask: each approves every block at once, unless the host name of the block is one that the
// host.json table "refusedBlocks" lists for its feature (compared without regard to ASCII case), or
// a test has it refuse one or fail. Both keep what they were asked, in order, failed calls
// included. The module gets them with its sessions, not from the locator. Any thread.
#pragma once

#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"
#include "wz/adware/http_blocker.h"
#include "wz/harmful/monitor.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace wz::host {

// The host names whose blocks each feature's approver refuses, as a user who chose to open them.
struct RefusedBlocks
{
    std::vector<std::string> harmful;
    std::vector<std::string> adware;

    friend bool operator==(const RefusedBlocks&, const RefusedBlocks&) = default;
};

// The host names that an approver refuses and the failure it answers, shared by both approvers.
class RefusedHosts
{
public:
    explicit RefusedHosts(std::vector<std::string> hosts);

    void Refuse(std::string host);
    void Fail(oxa::result_t code);
    // The failure set, or whether `host` is refused.
    oxa::result_t Failure() const;
    bool Refuses(std::string_view host) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_hosts;
    oxa::result_t m_failure = oxa::result::Ok;
};

struct HarmfulApproval
{
    std::u16string url;
    std::uint64_t uniqueProcessId = 0;

    friend bool operator==(const HarmfulApproval&, const HarmfulApproval&) = default;
};

class HarmfulBlockApprover final : public HostObject<wz::harmful::IBlockApprover>
{
public:
    explicit HarmfulBlockApprover(std::vector<std::string> refusedHosts = {});

    // Refuses when the host of the URL, as UTF-8, is refused.
    oxa::result_t ApproveBlock(const wz::harmful::DetectionInfo& detection, std::uint8_t& approved) noexcept override;

    // The blocks of `host` are refused from now on.
    void Refuse(std::string host);
    // ApproveBlock answers `code` from now on and writes nothing; 0 makes it work again.
    void Fail(oxa::result_t code);

    void KeepRecords(bool keep) noexcept
    {
        m_asked.Keep(keep);
    }
    std::vector<HarmfulApproval> Asked() const;

private:
    RefusedHosts m_refused;
    KeptRecords<HarmfulApproval> m_asked;
};

struct AdwareApproval
{
    std::string host;
    std::uint32_t processId = 0;

    friend bool operator==(const AdwareApproval&, const AdwareApproval&) = default;
};

class AdwareBlockApprover final : public HostObject<wz::adware::IBlockApprover>
{
public:
    explicit AdwareBlockApprover(std::vector<std::string> refusedHosts = {});

    oxa::result_t ApproveBlock(const wz::adware::AdwareSiteInfo& site, std::uint8_t& approved) noexcept override;

    void Refuse(std::string host);
    void Fail(oxa::result_t code);

    void KeepRecords(bool keep) noexcept
    {
        m_asked.Keep(keep);
    }
    std::vector<AdwareApproval> Asked() const;

private:
    RefusedHosts m_refused;
    KeptRecords<AdwareApproval> m_asked;
};

} // namespace wz::host
