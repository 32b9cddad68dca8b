// The statistics client of the component tests: keeps a copy of every record posted whose type is
// one of Records, refuses any other type with 0x80000046, refuses every post with a code when told
// to, notes whether a post came with a notify object, and can call a test back once a record of a
// given type has been posted. Any thread may post; the test reads between its calls.
#pragma once

#include "host/host_object.h"
#include "internal/oxa/boundary.h"
#include "oxa/result.h"
#include "oxa/serialization.h"
#include "webnetstat/web_net_stat.h"

#include <functional>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace wz::tests {

template <class... Records>
class KeptStatistics : public host::HostObject<webnetstat::IWebNetStat>
{
public:
    oxa::result_t GetUrlsInfo(const oxa::SerObjHolder* /*request*/, oxa::SerObjHolder* /*response*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Post(const oxa::SerObjHolder* record, webnetstat::IWebNetStatResponseNotify* notify) noexcept override
    {
        std::function<void()> hook;
        const oxa::result_t kept = oxa::AtBoundarySilently([&] {
            const std::lock_guard lock(m_mutex);
            m_notified = m_notified || notify != nullptr;
            if (oxa::Failed(m_failure)) {
                return m_failure;
            }
            const oxa::type_id_t type = record->Descriptor()->typeId;
            // Each type of Records keeps its own kind.
            if (!(Keep<Records>(type, record->Object()) || ...)) {
                return oxa::result::InvalidArgument;
            }
            if (m_hook && m_hookType == type) {
                hook = std::exchange(m_hook, {});
            }
            return oxa::result::Ok;
        });
        // With no lock held: the hook may call the poster again.
        if (hook) {
            hook();
        }
        return kept;
    }

    void FailPosts(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_failure = code;
    }
    // The records of type Record posted so far, in order.
    template <class Record>
    std::vector<Record> Kept() const
    {
        const std::lock_guard lock(m_mutex);
        return std::get<std::vector<Record>>(m_kept);
    }
    // Whether any post came with a notify object.
    bool Notified() const
    {
        const std::lock_guard lock(m_mutex);
        return m_notified;
    }
    // Called once, on the poster's thread and with no lock of this client held, after the next
    // record of type Record has been kept.
    template <class Record>
    void OnNext(std::function<void()> hook)
    {
        const std::lock_guard lock(m_mutex);
        m_hookType = Record::TypeId;
        m_hook = std::move(hook);
    }

private:
    template <class Record>
    bool Keep(oxa::type_id_t type, const void* object)
    {
        if (type != Record::TypeId) {
            return false;
        }
        std::get<std::vector<Record>>(m_kept).push_back(*static_cast<const Record*>(object));
        return true;
    }

    mutable std::mutex m_mutex;
    std::tuple<std::vector<Records>...> m_kept;
    oxa::result_t m_failure = oxa::result::Ok;
    bool m_notified = false;
    oxa::type_id_t m_hookType = 0;
    std::function<void()> m_hook;
};

} // namespace wz::tests
