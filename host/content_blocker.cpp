#include "host/content_blocker.h"

#include "host/host_call_faults.h"
#include "internal/oxa/boundary.h"

namespace wz::host {

oxa::result_t ContentBlocker::Block(const oxa::string8_t& url, std::uint32_t processId,
                                    plugins::content_blocker::IConsumedContentBlockerCallback* callback) noexcept
{
    if (callback == nullptr) {
        return oxa::result::InvalidArgument;
    }
    if (HostCallFaults::ThisCallFails()) {
        return HostCallFaults::InjectedFailure;
    }
    return oxa::AtBoundarySilently([&] {
        std::int32_t answer = 0;
        {
            const std::lock_guard lock(m_mutex);
            m_requests.Add({std::string(url.view()), processId});
            if (oxa::Failed(m_failure)) {
                return m_failure;
            }
            answer = m_answer;
        }
        // The callback may call back into the module, which may block again: no lock is held.
        callback->OnBlockResults(answer);
        return oxa::result::Ok;
    });
}

void ContentBlocker::SetAnswer(std::int32_t answer)
{
    const std::lock_guard lock(m_mutex);
    m_answer = answer;
}

void ContentBlocker::SetFailure(oxa::result_t failure)
{
    const std::lock_guard lock(m_mutex);
    m_failure = failure;
}

std::vector<BlockRequest> ContentBlocker::Requests() const
{
    return m_requests.All();
}

} // namespace wz::host
