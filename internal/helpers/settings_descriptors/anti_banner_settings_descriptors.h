// The descriptors of the anti-banner settings records and of the list entry they hold, through
// which the host copies, stores and prints them knowing them by type ID alone. Their field names
// are the keys of the records' JSON form.
#pragma once

#include "internal/oxa/serialization/record_descriptor.h"
#include "wz/anti_banner/task_settings.h"
#include "wz/enabled_string16.h"

OXA_SER_RECORD(wz::EnabledString16);
OXA_SER_RECORD(wz::anti_banner::TaskUserSettings);
OXA_SER_RECORD(wz::anti_banner::TaskPerUserSettings);
OXA_SER_RECORD(wz::anti_banner::TaskSettings);
