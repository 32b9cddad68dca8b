// What the mail cloud URL analyzer (cloud_url_analyzer.h) tells its owner, the mail session: each
// URL's answer, and when the first request starts and the last one ends. Called on the cloud
// client's thread or on the session's own, inside AnalyzeUrl. The pending state is told under the
// lock of the count of pending requests, so those calls come one at a time and in the order of the
// count; the owner only records there what it decides, and does what calls out of it once the lock
// is released (slot 5).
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
    // Slot 4: 0 when the first pending request has started, 1 when none is pending any more. Under
    // the count's lock: nothing here may call out of the owner.
    virtual void PendingStateChanged(std::uint8_t finished) noexcept = 0;
    // Slot 5: after slot 4 with 1, once the count's lock is released, on the same thread; the owner
    // does here what it decided there. Not ordered against slot 4 of another thread.
    virtual void NoRequestPending() noexcept = 0;
};

} // namespace wz::anti_phishing_facade::internal
