// The descriptors of the Do Not Track task settings and of the two entries they list, through which
// the host copies, stores and prints them knowing them by type ID alone. Their field names are the
// keys of the records' JSON form.
#pragma once

#include "internal/oxa/serialization/record_descriptor.h"
#include "wz/dnt/dnt_site_exclusion.h"
#include "wz/dnt/dnt_tracking_service_setting.h"
#include "wz/dnt/task_settings.h"

OXA_SER_RECORD(wz::dnt::DntSiteExclusion);
OXA_SER_RECORD(wz::dnt::DntTrackingServiceSetting);
OXA_SER_RECORD(wz::dnt::DntTaskSettings);
