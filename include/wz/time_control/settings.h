// The settings of the trusted time (time_control.h): which sources to ask, in which order, and when
// to ask first. Plain values that the caller keeps; SetSettings and Construct copy what they need.
#pragma once

#include "oxa/string.h"
#include "oxa/vector.h"

#include <cstdint>

namespace wz::time_control {

struct TimeCacheSettings
{
    // Kept for the host's sake and traced; no refresh follows from it.
    std::uint32_t updatePeriodMs = 0;
};

// One SNTP server, asked with a single UDP exchange.
struct NtpServerSettings
{
    // A dotted IPv4 address.
    oxa::string8_t ntpServerIp;
    std::uint16_t ntpServerPort = 0;
    std::uint32_t serverResponseTimeoutMs = 0;
};

// One web server whose response's Date header gives the time.
struct HttpTimeServerSettings
{
    oxa::string8_t url;
    std::uint32_t serverConnectionTimeoutMs = 0;
    std::uint32_t serverResponseTimeoutMs = 0;
};

// The sources are asked in this order: the domain controller, each SNTP server, each web server.
struct TimeSourcesSettings
{
    bool enabledActiveDirectory = false;
    TimeCacheSettings cacheSettings;
    oxa::types::vector_t<NtpServerSettings> ntpSettings;
    oxa::types::vector_t<HttpTimeServerSettings> httpSettings;
};

struct TimeControlSettings
{
    TimeSourcesSettings sources;
    // No trusted source at all: the system clock is the time.
    bool useSystemTimeOnly = false;
    // When the first pass over the sources runs after the settings are applied.
    std::uint32_t firstUpdateDelayMs = 0;
};

} // namespace wz::time_control
