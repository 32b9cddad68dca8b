// Sending a record to the host's statistics sender as it is, when the sender wants records of its
// type. Any thread.
#pragma once

#include "internal/oxa/serialization/record_descriptor.h"
#include "oxa/serialization.h"
#include "oxa/tracer.h"
#include "pnx/statistics_sender.h"

#include <string>

namespace webnetstat {

// The sender's key of a packet type: "0x" and the type ID in lower-case hexadecimal without
// leading zeros.
std::u16string MakeStatisticKey(oxa::type_id_t typeId);

// Asks `sender` for the key of the record's type and sends the record when it is wanted. A
// refusal ("No need to send statistics") and a failed send ("Failed to send statistics, result
// code: " and the code) are traced through `tracer` and not reported otherwise; a failed request
// for the statistic is silent.
void SendStatistics(const oxa::SerObjView& record, pnx::IStatisticsSender& sender, oxa::ITracer* tracer);

template <oxa::DescribedRecord Record>
void SendStatistics(const Record& record, pnx::IStatisticsSender& sender, oxa::ITracer* tracer)
{
    SendStatistics(oxa::ser::ViewOf(record, nullptr), sender, tracer);
}

} // namespace webnetstat
