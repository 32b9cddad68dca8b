// The descriptors of the records that features and the statistics client exchange: URL lookups
// and their answers, the statistics records, the Do Not Track records and visited sites. The two
// list records (black and white URLs) have none: they are known by type ID alone.
#pragma once

#include "internal/oxa/serialization/application_info_descriptor.h"
#include "internal/oxa/serialization/record_descriptor.h"
#include "pnx/stat/dnt_records.h"
#include "pnx/stat/visited_site.h"
#include "webnetstat/statistics_records.h"
#include "webnetstat/url_info_records.h"

OXA_SER_RECORD(webnetstat::WebNetStatRequestBase);
OXA_SER_RECORD(webnetstat::WebNetStatURLRequest);
OXA_SER_RECORD(webnetstat::WebNetStatURLsRequest);
OXA_SER_RECORD(webnetstat::WebNetStatContext);
OXA_SER_RECORD(webnetstat::WebNetStatRating);
OXA_SER_RECORD(webnetstat::WebNetStatCategory2);
OXA_SER_RECORD(webnetstat::WebNetStatTreats);
OXA_SER_RECORD(webnetstat::WebNetStatURLInfo2);
OXA_SER_RECORD(webnetstat::WebNetStatURLsResponse2);

OXA_SER_RECORD(webnetstat::DeterministicAntiMalwareStat);
OXA_SER_RECORD(webnetstat::CloudAntiMalwareStat);
OXA_SER_RECORD(webnetstat::DeterministicAntiPhishingStat);
OXA_SER_RECORD(webnetstat::CloudAntiPhishingStat);
OXA_SER_RECORD(webnetstat::HttpHeuristicAntiPhishingStat);
OXA_SER_RECORD(webnetstat::MailHeuristicAntiPhishingStat);
OXA_SER_RECORD(webnetstat::WebNetStatUrlFltStat);
OXA_SER_RECORD(webnetstat::WebNetStatBlackWhiteURLBase);
OXA_SER_RECORD(webnetstat::WebNetStatBlackURLStat);
OXA_SER_RECORD(webnetstat::WebNetStatWhiteURLStat);

OXA_SER_RECORD(pnx::stat::dnt::ModuleVersionNumber);
OXA_SER_RECORD(pnx::stat::dnt::DntTrackingDetect);
OXA_SER_RECORD(pnx::stat::dnt::DntSettingsChange);
OXA_SER_RECORD(pnx::stat::dnt::DntSiteExclusionListChange);

OXA_SER_RECORD(pnx::stat::visited_site::VisitedSite);
