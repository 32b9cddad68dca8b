#include "facade_desktop/anti_phishing/statistics_aggregator/statistics_descriptor.h"

#include "oxa/serialization.h"

#include <cstddef>

namespace {

using wz::anti_phishing::Statistics;

constexpr auto StatisticsFields = oxa::ser::Fields({
    OXA_SER_FIELD(Statistics, analyzedUrlsNumber),
    OXA_SER_FIELD(Statistics, phishingDetectedUrlsNumber),
});
constexpr auto StatisticsDescriptor = oxa::ser::Describe<Statistics>("Statistics", StatisticsFields);

} // namespace

constinit const oxa::SerObjDescriptor* const oxa::SerRecordTraits<Statistics>::Cell = &StatisticsDescriptor;
