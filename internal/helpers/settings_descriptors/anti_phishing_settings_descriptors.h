// The descriptor of the anti-phishing facade settings, with which the host prints them.
#pragma once

#include "internal/oxa/serialization/record_descriptor.h"
#include "wz/anti_phishing_facade/facade_settings.h"

OXA_SER_RECORD(wz::anti_phishing_facade::AntiPhishingFacadeSettings);
