#include "host/suspicious_domains.h"

#include "host/ascii.h"
#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace wz::host {

SuspiciousDomains::SuspiciousDomains(SuspiciousDomainTable table) : m_table(std::move(table))
{}

oxa::result_t SuspiciousDomains::IsSuspected(const oxa::string8_t& domain, std::uint8_t* isSuspected,
                                             antiphishing::SuspiciousDomainInfo* info) noexcept
{
    if (isSuspected == nullptr || info == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        const std::string_view asked = domain.view();
        m_asked.Add(std::string(asked));
        if (const oxa::result_t failure = m_failure.load(); failure != oxa::result::Ok) {
            return failure;
        }
        const bool listed =
            std::any_of(m_table.domains.begin(), m_table.domains.end(),
                        [&](const std::string& listedDomain) { return EqualIgnoringAsciiCase(listedDomain, asked); });
        *isSuspected = listed ? 1 : 0;
        *info = {0, m_table.stamp, m_table.domains.size()};
        return oxa::result::Ok;
    });
}

void SuspiciousDomains::Fail(oxa::result_t code) noexcept
{
    m_failure = code;
}

std::vector<std::string> SuspiciousDomains::AskedDomains() const
{
    return m_asked.All();
}

} // namespace wz::host
