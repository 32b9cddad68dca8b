// The host's persistent sender of files to the cloud network (0x11E3FA1D), with no network behind
// it: it answers every size question with the answer set (at first 0, a limit of 16 MiB) and keeps
// a copy of each file it is given, with its URL, in order. A test can also have SendFile answer a
// failure; the file is kept all the same, as offered. Any thread.
#pragma once

#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"
#include "pnx/p2p_file_sender.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace wz::host {

struct SentFile
{
    std::u16string url;
    // What the data held from its position on.
    std::string bytes;
    std::uint32_t flags = 0;

    friend bool operator==(const SentFile&, const SentFile&) = default;
};

inline constexpr std::uint32_t DefaultSendLimit = std::uint32_t{16} * 1024 * 1024;

class FileSender final : public HostObject<pnx::IPersistentP2PFileWithInfoSender>
{
public:
    oxa::result_t GetSizeLimit(const char16_t* first, const char16_t* last, std::uint32_t* limit) noexcept override;
    oxa::result_t SendFile(oxa::IIO* data, const char16_t* first, const char16_t* last,
                           std::uint32_t flags) noexcept override;

    // GetSizeLimit writes `limit` and answers `result` from now on.
    void SetLimitAnswer(oxa::result_t result, std::uint32_t limit);
    // SendFile answers `code` from now on; 0 makes it succeed again.
    void FailSending(oxa::result_t code);

    // Whether the questions and files are kept for the two below: at first they are.
    void KeepRecords(bool keep) noexcept
    {
        m_limitAsked.Keep(keep);
        m_sent.Keep(keep);
    }
    // The URL of every size question, in order.
    std::vector<std::u16string> LimitAsked() const;
    // Every file offered, in order.
    std::vector<SentFile> Sent() const;

private:
    mutable std::mutex m_mutex;
    oxa::result_t m_limitResult = oxa::result::Ok;
    std::uint32_t m_limit = DefaultSendLimit;
    oxa::result_t m_sendFailure = oxa::result::Ok;
    KeptRecords<std::u16string> m_limitAsked;
    KeptRecords<SentFile> m_sent;
};

} // namespace wz::host
