// The browser's content blocker as the host offers it (0x02BC7ACE), with no browser behind it:
// each Block is recorded with its URL and process and answered at once, on the caller's thread,
// by the callback's OnBlockResults with the answer set (at first 1, "not blocked"). A failure
// set instead makes Block answer that code and call no callback. The blocker holds no callback
// after Block returns. Any thread.
#pragma once

#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/result.h"
#include "plugins/content_blocker/consumed_content_blocker.h"

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace wz::host {

struct BlockRequest
{
    // UTF-8, as the caller gave it.
    std::string url;
    std::uint32_t processId = 0;

    friend bool operator==(const BlockRequest&, const BlockRequest&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const BlockRequest& request)
    {
        return stream << '"' << request.url << "\" in " << request.processId;
    }
};

class ContentBlocker final : public HostObject<plugins::content_blocker::IConsumedContentBlocker>
{
public:
    oxa::result_t Block(const oxa::string8_t& url, std::uint32_t processId,
                        plugins::content_blocker::IConsumedContentBlockerCallback* callback) noexcept override;

    // What OnBlockResults reports from now on.
    void SetAnswer(std::int32_t answer);
    // What Block answers from now on; a success code lets the requests through to the callback.
    void SetFailure(oxa::result_t failure);

    // Every Block call with a callback, refused ones included, in order.
    // Whether the requests are kept for Requests: at first they are.
    void KeepRecords(bool keep) noexcept
    {
        m_requests.Keep(keep);
    }
    std::vector<BlockRequest> Requests() const;

private:
    mutable std::mutex m_mutex;
    std::int32_t m_answer = plugins::content_blocker::NotBlocked;
    oxa::result_t m_failure = oxa::result::Ok;
    KeptRecords<BlockRequest> m_requests;
};

} // namespace wz::host
