// The descriptor of the anti-phishing counters' record, with which they are stored.
#pragma once

#include "internal/oxa/serialization/record_descriptor.h"
#include "wz/anti_phishing/detection_events.h"

OXA_SER_RECORD(wz::anti_phishing::Statistics);
