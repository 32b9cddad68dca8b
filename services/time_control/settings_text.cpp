/*
 * Writes the settings as text to a trace record; the operator for the whole settings calls the one
 * for the sources, so its text spans several lines.
 */
#include "services/time_control/settings_text.h"

namespace wz::time_control {

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& stream, const TimeSourcesSettings& settings)
{
    // With both lists empty, the headings and braces are still written and no server lines stand
    // between them.
    stream << "enabledActiveDirectory=" << settings.enabledActiveDirectory
           << "; cacheSettings=" << "updatePeriodMs=" << settings.cacheSettings.updatePeriodMs << " { ntpSettings:\n";
    for (const NtpServerSettings& ntp : settings.ntpSettings) {
        // The braces permit only a conversion without narrowing, and the port reaches the stream
        // as a 32-bit number.
        stream << "ntpServerIp=" << ntp.ntpServerIp << "; ntpServerPort=" << std::uint32_t{ntp.ntpServerPort}
               << "; serverResponseTimeoutMs=" << ntp.serverResponseTimeoutMs << "\n";
    }
    stream << " }" << " ; { httpSettings:\n";
    for (const HttpTimeServerSettings& http : settings.httpSettings) {
        stream << "url=" << http.url << "; serverConnectionTimeoutMs=" << http.serverConnectionTimeoutMs
               << "; serverResponseTimeoutMs=" << http.serverResponseTimeoutMs << "\n";
    }
    return stream << " }";
}

oxa::tracer::RecordStream& operator<<(oxa::tracer::RecordStream& stream, const TimeControlSettings& settings)
{
    return stream << "sources=" << settings.sources << "; useSystemTimeOnly=" << settings.useSystemTimeOnly
                  << "; firstUpdateDelayMs=" << settings.firstUpdateDelayMs;
}

} // namespace wz::time_control
