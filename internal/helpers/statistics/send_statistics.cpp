/*
 * Offers a record to the statistics sender under a key made from its type ID, and sends it only if
 * the sender returns a statistic for that key. Failures end in a trace or in silence, not in a
 * result for the caller.
 */
#include "internal/helpers/statistics/send_statistics.h"

#include "internal/oxa/record_stream.h"
#include "oxa/objptr.h"
#include "oxa/result.h"

#include <cstdint>

namespace webnetstat {

std::u16string MakeStatisticKey(oxa::type_id_t typeId)
{
    constexpr char16_t Digits[] = u"0123456789abcdef";
    std::u16string digits;
    // Digits come out lowest first, so each goes to the front: 31 gives "f", then "1f". The do
    // loop runs once even for 0, which yields "0x0".
    do {
        digits.insert(digits.begin(), Digits[typeId % 16]);
        typeId /= 16;
    } while (typeId != 0);
    return u"0x" + digits;
}

void SendStatistics(const oxa::SerObjView& record, pnx::IStatisticsSender& sender, oxa::ITracer* tracer)
{
    const std::u16string key = MakeStatisticKey(record.descriptor->typeId);
    oxa::objptr_t<pnx::IStatistic> statistic;
    // The key is passed as a begin and end pair, without relying on a terminator.
    const oxa::result_t wanted = sender.GetStatistic(key.data(), key.data() + key.size(), statistic.Receive());
    if (wanted == pnx::NotWanted) {
        oxa::tracer::Trace(tracer, oxa::trace_level::Info, "No need to send statistics");
        return;
    }
    // A sender that wants the record but hands out no statistic is taken at its refusal.
    if (wanted != oxa::result::Ok || !statistic) {
        return;
    }
    const oxa::result_t sent = statistic->Send(&record);
    if (oxa::Failed(sent)) {
        oxa::tracer::Trace(tracer, oxa::trace_level::Warning,
                           "Failed to send statistics, result code: ", static_cast<std::int32_t>(sent));
    }
}

} // namespace webnetstat
