// The descriptor of the statistics record that describes a client application.
#pragma once

#include "internal/oxa/serialization/record_descriptor.h"
#include "webnetstat/application_info.h"

OXA_SER_RECORD(webnetstat::ApplicationInfo);
