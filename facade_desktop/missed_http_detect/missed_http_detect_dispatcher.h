// One late detection on its way to the browser. A dispatcher asks the content blocker to block
// the page of its URL in its process; the callback that goes with each request tells the feature's
// sink when the browser did not block it. Both are filled once, right after they are made, and
// never change afterwards, so any thread may use them. The stub blocker answers at once, on the
// thread that sends; a host's blocker may answer later, on any thread.
#pragma once

#include "internal/oxa/object_base.h"
#include "oxa/object.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "plugins/content_blocker/consumed_content_blocker.h"
#include "wz/http/missed_http_detect.h"

#include <cstdint>

namespace wz::http {

// The page that stays shown: the 16-bit URL as the feature knows it, and the process.
struct MissedDetection
{
    oxa::string16_t url;
    std::uint32_t processId = 0;
};

class MissedHttpDetectDispatcher : public IHttpMissedDetect,
                                   public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                   oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IHttpMissedDetect>;

    explicit MissedHttpDetectDispatcher(oxa::IServiceLocator* locator);

    // Called once, by the factory, before the dispatcher is handed out. Throws only when memory
    // runs out: every 16-bit URL has a UTF-8 form.
    void Initialize(MissedDetection detection, oxa::objptr_t<plugins::content_blocker::IConsumedContentBlocker> blocker,
                    oxa::objptr_t<IHttpNotBlockedDetect> sink);

    // Each call sends one block request.
    oxa::result_t SendBlockEvent() noexcept override;

private:
    MissedDetection m_detection;
    // What the content blocker is given.
    oxa::string8_t m_utf8Url;
    oxa::objptr_t<plugins::content_blocker::IConsumedContentBlocker> m_blocker;
    oxa::objptr_t<IHttpNotBlockedDetect> m_sink;
};

class ContentBlockCallback : public plugins::content_blocker::IConsumedContentBlockerCallback,
                             public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<plugins::content_blocker::IConsumedContentBlockerCallback>;

    explicit ContentBlockCallback(oxa::IServiceLocator* locator);

    // Called once, by the dispatcher, before the callback is handed to the blocker.
    void Initialize(oxa::objptr_t<IHttpNotBlockedDetect> sink, MissedDetection detection) noexcept;

    // Only NotBlocked reaches the sink; the other answers are the blocker's own.
    oxa::result_t OnBlockResults(std::int32_t result) noexcept override;

private:
    oxa::objptr_t<IHttpNotBlockedDetect> m_sink;
    MissedDetection m_detection;
};

} // namespace wz::http
