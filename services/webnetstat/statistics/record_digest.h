// The MD5 digests of statistics: those by which the digest cache knows a record again (over the
// record's type ID and the fields that tell one record of its type from another), and those of
// the texts that packets carry. Any thread.
#pragma once

#include "internal/helpers/md5/md5.h"
#include "oxa/string.h"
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

// Over the units of `text`, each as two bytes, low byte first, without a terminator.
wz::helpers::Md5::Digest TextMd5(const oxa::string16_t& text);

} // namespace webnetstat
