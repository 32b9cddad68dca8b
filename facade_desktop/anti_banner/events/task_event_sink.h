// Where the anti-banner task's verdicts and the browser extension's page reports become events
// for the host: every verdict a traffic event, every blocked request a plugin event, every hidden
// element a browser event and every processed page one plugin event. The task owns it; the
// filter factory and each session's browser events object hold references. It keeps no state
// between calls; pipeline and browser-integration threads call at once. A sink's failure is only
// traced.
#pragma once

#include "browser_integration/anti_banner/css_blocking.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "wz/anti_banner/block_events.h"
#include "wz/anti_banner_facade/url_analyzer.h"

namespace wz::anti_banner {

class TaskEventSink : public anti_banner_facade::IEventSink,
                      public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                      oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<anti_banner_facade::IEventSink>;

    // A locator without the traffic sink, the browser sink or the event listener throws
    // oxa::GetInterfaceException.
    explicit TaskEventSink(oxa::IServiceLocator* locator);

    oxa::result_t OnUrlAnalyzed(const anti_banner_facade::AnalysisEvent& event) noexcept override;

    // The page report of the user `user` (the SID's string form). A page URL that is no UTF-8
    // throws.
    void WebPageProcessed(const oxa::string16_t& user, const browser_integration::anti_banner::PageProcessedInfo& info);

private:
    oxa::objptr_t<ITrafficBlockEventSink> m_trafficEvents;
    oxa::objptr_t<IBrowserBlockEventSink> m_browserEvents;
    oxa::objptr_t<IAntiBannerEventListener> m_listener;
};

// The task's event sink, made through the locator's allocator.
oxa::objptr_t<TaskEventSink> CreateTaskEventSink(oxa::IServiceLocator* locator);

} // namespace wz::anti_banner
