// The host's database of domains suspected of phishing (0xB654112E), whose TLS connections are
// worth decoding, over one table. A domain is suspected when the table lists it, without regard
// to ASCII case; its subdomains are not. Every answer names the table's stamp and its number of
// entries; the first field of the information is the host's own and stays 0. A test can make the
// lookup fail and sees every domain asked. Any thread, concurrently.
#pragma once

#include "antiphishing/suspicious_domain_database.h"
#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"
#include "oxa/string.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace wz::host {

struct SuspiciousDomainTable
{
    std::vector<std::string> domains;
    // FILETIME ticks of the table's release.
    std::uint64_t stamp = 0;

    friend bool operator==(const SuspiciousDomainTable&, const SuspiciousDomainTable&) = default;
};

class SuspiciousDomains final : public HostObject<antiphishing::ISuspiciousDomainDatabase>
{
public:
    explicit SuspiciousDomains(SuspiciousDomainTable table);

    oxa::result_t IsSuspected(const oxa::string8_t& domain, std::uint8_t* isSuspected,
                              antiphishing::SuspiciousDomainInfo* info) noexcept override;

    // The lookup answers `code` from now on and fills nothing; 0 makes it work again.
    void Fail(oxa::result_t code) noexcept;

    // Whether the domains asked are kept for AskedDomains: at first they are.
    void KeepRecords(bool keep) noexcept
    {
        m_asked.Keep(keep);
    }
    // Every domain that was asked, in order, failed lookups included.
    std::vector<std::string> AskedDomains() const;

private:
    const SuspiciousDomainTable m_table;
    std::atomic<oxa::result_t> m_failure{oxa::result::Ok};
    KeptRecords<std::string> m_asked;
};

} // namespace wz::host
