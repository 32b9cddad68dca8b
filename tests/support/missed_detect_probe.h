// The browser's missed-detect sink as the host offers it: it counts the missed detections it is
// told of and answers each with `answer`. The module may let it go on a thread of its own, so the
// probe's end waits until nobody holds it. Any thread.
#pragma once

#include "host/host_object.h"
#include "oxa/result.h"
#include "wz/http/missed_http_detect.h"

#include <atomic>
#include <cstdint>

namespace wz::test {

class MissedDetectProbe final : public host::HostObject<wz::http::IHttpMissedDetect>
{
public:
    explicit MissedDetectProbe(oxa::result_t answer = oxa::result::Ok) : m_answer(answer)
    {}
    ~MissedDetectProbe()
    {
        WaitUntilUnreferenced();
    }

    oxa::result_t SendBlockEvent() noexcept override
    {
        ++m_sent;
        return m_answer;
    }

    std::uint32_t Sent() const
    {
        return m_sent.load();
    }

private:
    const oxa::result_t m_answer;
    std::atomic<std::uint32_t> m_sent{0};
};

} // namespace wz::test
