// The host's decision whether a TLS connection is decoded, so that its HTTP can be filtered
// (0xE4C05A0E). It answers from a flag per server name, which names compare without regard to
// ASCII case: 0 (decode) for every name until a test sets another, and always 0 for a connection
// that names no server. It records every question, failed ones included. Any thread.
#pragma once

#include "antimalware/nbx_facade/ssl_connection_filter.h"
#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::host {

struct DecodeQuestion
{
    // None when the connection named no server.
    std::optional<std::string> serverName;
    std::uint32_t processId = 0;

    friend bool operator==(const DecodeQuestion&, const DecodeQuestion&) = default;
};

class DecodeDecision final : public HostObject<antimalware::nbx_facade::ISslConnectionFilter>
{
public:
    oxa::result_t DecideDecoding(const char* serverName, std::uint32_t processId,
                                 std::uint32_t* flag) noexcept override;

    // The flag that connections to `serverName` get from now on.
    void SetFlag(std::string_view serverName, std::uint32_t flag);
    // DecideDecoding answers `code` from now on and writes no flag; 0 makes it work again.
    void Fail(oxa::result_t code);

    // Whether the questions are kept for Asked: at first they are.
    void KeepRecords(bool keep) noexcept
    {
        m_asked.Keep(keep);
    }
    std::vector<DecodeQuestion> Asked() const;

private:
    mutable std::mutex m_mutex;
    // By the name in lower case.
    std::map<std::string, std::uint32_t, std::less<>> m_flags;
    oxa::result_t m_failure = oxa::result::Ok;
    KeptRecords<DecodeQuestion> m_asked;
};

} // namespace wz::host
