// The digests by which the digest cache knows a statistics record again: MD5 over the record's
// type ID and the fields that tell one record of its type from another. Any thread.
#pragma once

#include "services/webnetstat/statistics/statistics_digest_cache.h"
#include "webnetstat/statistics_records.h"

namespace webnetstat {

RecordDigest ComputeRecordDigest(const WebNetStatWhiteURLStat& record);
RecordDigest ComputeRecordDigest(const WebNetStatBlackURLStat& record);
RecordDigest ComputeRecordDigest(const DeterministicAntiPhishingStat& record);
RecordDigest ComputeRecordDigest(const DeterministicAntiMalwareStat& record);
// Over every URL, in order.
RecordDigest ComputeRecordDigest(const MailHeuristicAntiPhishingStat& record);
RecordDigest ComputeRecordDigest(const HttpHeuristicAntiPhishingStat& record);
RecordDigest ComputeRecordDigest(const CloudAntiMalwareStat& record);
RecordDigest ComputeRecordDigest(const CloudAntiPhishingStat& record);
// Over the URL, the component and the event type.
RecordDigest ComputeRecordDigest(const WebNetStatUrlFltStat& record);

} // namespace webnetstat
