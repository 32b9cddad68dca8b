/*
 * Answers the module's requests for statistic objects and keeps copies of the packets sent through
 * them. GetStatistic looks a key up in a map that owns one Statistic per key; that object's Send
 * passes its key and packet back to Keep, which stores the copy. The wanted keys and the forced
 * failure codes share one mutex with that map. StatisticsSender holds the state through a shared
 * pointer and forwards its calls to it.
 */
#include "host/statistics_sender.h"

#include "host/host_call_faults.h"
#include "host/host_object.h"
#include "host/kept_records.h"
#include "internal/oxa/boundary.h"
#include "oxa/result.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace wz::host {

// The sender as the module sees it, with one statistic object per key that it has handed out.
class StatisticsSenderState final : public HostObject<pnx::IStatisticsSender>
{
public:
    oxa::result_t GetStatistic(const char16_t* begin, const char16_t* end,
                               pnx::IStatistic** statistic) noexcept override
    {
        // An empty range with non-null pointers passes and names the empty key.
        if (begin == nullptr || end == nullptr || statistic == nullptr || end < begin) {
            return oxa::result::InvalidArgument;
        }
        *statistic = nullptr;
        if (const auto fault = HostCallFaults::ObjectCallFault(statistic)) {
            return *fault;
        }
        return oxa::AtBoundarySilently([&] {
            std::u16string key(begin, end);
            // Recorded ahead of the checks below, so a key that is then refused is still listed; a
            // call stopped by bad arguments or an injected fault leaves no record.
            m_asked.Add(key);
            const std::lock_guard lock(m_mutex);
            if (m_requestFailure != oxa::result::Ok) {
                return m_requestFailure;
            }
            // No list wants every key, while an empty list wants none. With a list that holds just
            // "a", a request for "b" answers NotWanted and creates no entry in the map.
            if (m_wanted && std::find(m_wanted->begin(), m_wanted->end(), key) == m_wanted->end()) {
                return pnx::NotWanted;
            }
            // The map copies the key here, so moving it into the new object afterwards leaves the
            // map's own key intact. If making the object throws, the null entry stays and the next
            // request for the key fills it.
            auto& kept = m_statistics[key];
            if (!kept) {
                kept = std::make_unique<Statistic>(*this, std::move(key));
            }
            // This reference is the caller's; the map keeps ownership.
            kept->AddRef();
            *statistic = kept.get();
            return oxa::result::Ok;
        });
    }

    oxa::result_t Keep(const std::u16string& key, const oxa::SerObjView* packet) noexcept
    {
        if (packet == nullptr || packet->object == nullptr || packet->descriptor == nullptr) {
            return oxa::result::InvalidArgument;
        }
        return oxa::AtBoundarySilently([&] {
            SentPacket sent{key, {}};
            // Copied before the lock is taken, so other threads do not wait on the copying; a copy
            // that throws leaves no record.
            sent.packet.CopyFrom(packet->object, packet->descriptor, nullptr);
            const std::lock_guard lock(m_mutex);
            if (m_sendFailure != oxa::result::Ok) {
                return m_sendFailure;
            }
            m_sent.Add(std::move(sent));
            return oxa::result::Ok;
        });
    }

    void Want(std::optional<std::vector<std::u16string>> keys)
    {
        // Affects later GetStatistic calls only: Keep does not look at the list, so a statistic
        // already handed out goes on sending.
        const std::lock_guard lock(m_mutex);
        m_wanted = std::move(keys);
    }
    void FailRequest(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_requestFailure = code;
    }
    void FailSend(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_sendFailure = code;
    }
    void KeepRecords(bool keep) noexcept
    {
        m_asked.Keep(keep);
        m_sent.Keep(keep);
    }
    std::vector<std::u16string> AskedKeys() const
    {
        return m_asked.All();
    }
    std::vector<SentPacket> TakeSent()
    {
        return m_sent.Take();
    }

private:
    // Sends what the module gives it under its key. It belongs to the sender and lives as long. The
    // interface has no ID of its own: only the ID 0 reaches it.
    class Statistic final : public HostObject<pnx::IStatistic>
    {
    public:
        Statistic(StatisticsSenderState& sender, std::u16string key) : m_sender(sender), m_key(std::move(key))
        {}

        oxa::result_t Reserved3() noexcept override
        {
            return oxa::result::NotImplemented;
        }
        oxa::result_t Send(const oxa::SerObjView* packet) noexcept override
        {
            if (HostCallFaults::ThisCallFails()) {
                return HostCallFaults::InjectedFailure;
            }
            return m_sender.Keep(m_key, packet);
        }

    private:
        StatisticsSenderState& m_sender;
        const std::u16string m_key;
    };

    mutable std::mutex m_mutex;
    std::optional<std::vector<std::u16string>> m_wanted;
    oxa::result_t m_requestFailure = oxa::result::Ok;
    oxa::result_t m_sendFailure = oxa::result::Ok;
    KeptRecords<std::u16string> m_asked;
    KeptRecords<SentPacket> m_sent;
    // Entries are not erased, and the objects live on the heap, so a pointer handed out stays
    // valid as the map grows.
    std::map<std::u16string, std::unique_ptr<Statistic>> m_statistics;
};

StatisticsSender::StatisticsSender() : m_state(std::make_shared<StatisticsSenderState>())
{}

StatisticsSender::~StatisticsSender() = default;

pnx::IStatisticsSender* StatisticsSender::Sender() const noexcept
{
    return m_state.get();
}

void StatisticsSender::PublishIn(ServiceLocator& locator) const
{
    locator.Publish<pnx::IStatisticsSender>(m_state.get());
}

void StatisticsSender::Want(std::optional<std::vector<std::u16string>> keys)
{
    m_state->Want(std::move(keys));
}

void StatisticsSender::FailRequest(oxa::result_t code)
{
    m_state->FailRequest(code);
}

void StatisticsSender::FailSend(oxa::result_t code)
{
    m_state->FailSend(code);
}

void StatisticsSender::KeepRecords(bool keep) noexcept
{
    m_state->KeepRecords(keep);
}

std::vector<std::u16string> StatisticsSender::AskedKeys() const
{
    return m_state->AskedKeys();
}

std::vector<SentPacket> StatisticsSender::TakeSent()
{
    return m_state->TakeSent();
}

} // namespace wz::host
