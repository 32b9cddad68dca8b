// What the six-byte settings of the anti-phishing filter factories mean for the analyzers: the
// settings of the plain URL analyzer they ask for, and the media types whose bodies may go to the
// heuristic engine. Pure functions; any thread.
#pragma once

#include "wz/anti_phishing/http_filters.h"
#include "wz/anti_phishing_facade/verdict.h"

#include <string_view>

namespace wz::anti_phishing {

// The database always; the cloud and the engine as the settings say. The filters never let an
// analyzer wait for the cloud.
anti_phishing_facade::PlainUrlAnalyzerSettings ConvertToAnalyzerSettings(const HttpFilterSettings& settings) noexcept;

// Whether `mediaType` begins with "text/html", "text/webviewhtml" or "text/plain", in any ASCII
// case.
bool IsHeuristicContentType(std::string_view mediaType) noexcept;

} // namespace wz::anti_phishing
