// The host's statistics sender. It wants the packet types whose keys it is told (all of them until
// told otherwise) and answers the others that it has no need of them; each packet it sends is
// copied through its descriptor and kept, in order, for the test to read. Either step can be made
// to fail. Any thread.
#pragma once

#include "host/service_locator.h"
#include "oxa/serialization.h"
#include "pnx/statistics_sender.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wz::host {

struct SentPacket
{
    std::u16string key;
    // The sender's own copy.
    oxa::SerObjHolder packet;
};

class StatisticsSenderState;

class StatisticsSender
{
public:
    StatisticsSender();
    StatisticsSender(const StatisticsSender&) = delete;
    StatisticsSender& operator=(const StatisticsSender&) = delete;
    ~StatisticsSender();

    pnx::IStatisticsSender* Sender() const noexcept;
    void PublishIn(ServiceLocator& locator) const;

    // The keys of the packet types that are wanted from now on; none given wants every type.
    void Want(std::optional<std::vector<std::u16string>> keys);
    // GetStatistic answers `code` (any but 0, a positive one too) for every key from now on; 0 makes
    // it work again.
    void FailRequest(oxa::result_t code);
    // Send answers `code` (any but 0) and keeps nothing from now on; 0 makes it work again.
    void FailSend(oxa::result_t code);

    // Whether the keys asked and the packets sent are kept for the two below: at first they are.
    // Packets not kept are dropped as sent.
    void KeepRecords(bool keep) noexcept;
    // Every key asked, in order, wanted or not.
    std::vector<std::u16string> AskedKeys() const;
    // The packets sent so far, handed over to the caller.
    std::vector<SentPacket> TakeSent();

private:
    std::shared_ptr<StatisticsSenderState> m_state;
};

} // namespace wz::host
