// What the mail cloud URL analyzer (cloud_url_analyzer.h) tells its owner, the mail session: each
// URL's answer, and when the first request starts and the last one ends. Called on the cloud
// client's thread or on the session's own, inside AnalyzeUrl; the pending state is ordered with the
// count of pending requests, so the calls of one analyzer come one at a time.
#pragma once

#include "oxa/object.h"
#include "oxa/string.h"

#include <cstdint>

namespace wz::anti_phishing_facade::internal {

struct AnalyzedUrl
{
    oxa::string8_t url;
    // 1 when the cloud answered phishing.
    std::uint8_t detected = 0;
};

// Reference counted, so that the analyzer can keep its owner alive while requests are pending; it
// has no ID of its own.
struct ICloudUrlAnalyzerListener : oxa::IObject
{
    // Slot 3: one URL has been answered, or its request has failed or been cancelled.
    virtual void AnalyzingUrlDone(const AnalyzedUrl& analyzed) noexcept = 0;
    // Slot 4: 0 when the first pending request has started, 1 when none is pending any more.
    virtual void PendingStateChanged(std::uint8_t finished) noexcept = 0;
};

} // namespace wz::anti_phishing_facade::internal
