// The request analyzer of the anti-banner task: one session per Windows user, keyed by the
// user's SID, each with that user's lists and the filter-list providers built for them, and each
// serving the browser extension of that user. A request without a referer gets no verdict; one
// with a referer is judged by the user's own lists, then by the filter lists.
//
// The task makes it on Start, hands it every settings change and lets it go on Stop. Pipeline
// threads analyse at once, the task thread changes the settings, browser-integration threads
// reach the sessions; a session that is removed lives on while a call still holds it.
#pragma once

#include "app_core/url_text_normalizer.h"
#include "browser_integration/anti_banner/css_blocking.h"
#include "facade_desktop/anti_banner/events/task_event_sink.h"
#include "oxa/objptr.h"
#include "wz/anti_banner/rules_provider_factory.h"
#include "wz/anti_banner/task_settings.h"
#include "wz/anti_banner_facade/url_analyzer.h"
#include "wz/url_processing/url.h"

namespace wz::anti_banner {

// What the blocker and its sessions use, in the order the task hands them over.
struct BannerBlockerServices
{
    oxa::objptr_t<IRulesProviderFactory> rulesProviderFactory;
    oxa::objptr_t<browser_integration::anti_banner::ICssBlockingSessionFactory> cssBlockingSessionFactory;
    oxa::objptr_t<TaskEventSink> eventSink;
    oxa::objptr_t<services::url_processing::IUrlMatcherFactory> urlMatcherFactory;
    oxa::objptr_t<services::url_processing::IUrlFactory> urlFactory;
    oxa::objptr_t<app_core::IUrlTextNormalizer> urlTextNormalizer;
};

class IBannerBlocker : public anti_banner_facade::IAntiBannerUrlAnalyzer
{
public:
    // Applies `settings`: the default user settings, for the sessions made from then on, and each
    // named user's session is made, updated or removed. A failure throws and stops at the failing
    // user.
    virtual void SetSettings(const TaskSettings& settings) = 0;
};

// A missing service is a failed precondition.
oxa::objptr_t<IBannerBlocker> CreateBannerBlocker(oxa::IServiceLocator* locator, BannerBlockerServices services);

} // namespace wz::anti_banner
