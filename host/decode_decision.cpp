#include "host/decode_decision.h"

#include "host/ascii.h"
#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"

#include <algorithm>
#include <utility>

namespace wz::host {

namespace {

std::string Lower(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char character) { return LowerAscii(character); });
    return lower;
}

} // namespace

oxa::result_t DecodeDecision::DecideDecoding(const char* serverName, std::uint32_t processId,
                                             std::uint32_t* flag) noexcept
{
    if (flag == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        std::optional<std::string> name;
        if (serverName != nullptr) {
            name = serverName;
        }
        m_asked.Add({name, processId});
        const std::lock_guard lock(m_mutex);
        if (m_failure != oxa::result::Ok) {
            return m_failure;
        }
        *flag = antimalware::nbx_facade::DecodeConnection;
        if (name) {
            if (const auto found = m_flags.find(Lower(*name)); found != m_flags.end()) {
                *flag = found->second;
            }
        }
        return oxa::result::Ok;
    });
}

void DecodeDecision::SetFlag(std::string_view serverName, std::uint32_t flag)
{
    std::string name = Lower(serverName);
    const std::lock_guard lock(m_mutex);
    m_flags.insert_or_assign(std::move(name), flag);
}

void DecodeDecision::Fail(oxa::result_t code)
{
    const std::lock_guard lock(m_mutex);
    m_failure = code;
}

std::vector<DecodeQuestion> DecodeDecision::Asked() const
{
    return m_asked.All();
}

} // namespace wz::host
