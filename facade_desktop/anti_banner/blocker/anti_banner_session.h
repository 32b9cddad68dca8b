// What anti-banner keeps for one Windows user: the user's list settings, the filter-list analyzer
// and selector provider built for them, and the user's browser session, which gets the common
// selectors, a rules provider and a page-events object of its own.
//
// A request with a referer is judged by the user's lists first and by the filter lists only when
// the lists have nothing to say; one without a referer gets no verdict. The blocker makes,
// updates and drops sessions; pipeline threads analyse at once, the task thread changes the
// settings, the committing thread brings new common selectors. A session lives while a call still
// holds it; when it goes, no selector update reaches it any more, while what it handed the browser
// integration works on.
#pragma once

#include "browser_integration/anti_banner/css_blocking.h"
#include "facade_desktop/anti_banner/blocker/banner_blocker.h"
#include "facade_desktop/anti_banner/blocker/browser_rules_providers.h"
#include "facade_desktop/anti_banner/blocker/css_rules_events.h"
#include "facade_desktop/anti_banner/blocker/session_settings.h"
#include "facade_desktop/anti_banner/blocker/user_list_analyzer.h"
#include "internal/oxa/object_base.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/objptr.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/anti_banner/css_rules_provider.h"
#include "wz/anti_banner/url_analyzer.h"
#include "wz/anti_banner_facade/url_analyzer.h"
#include "wz/anti_banner_facade/verdict.h"

#include <memory>
#include <optional>

namespace wz::anti_banner {

class AntiBannerSession : public oxa::IObject,
                          public CssRulesEvents::IReceiver,
                          public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                          oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<oxa::IObject>;

    explicit AntiBannerSession(oxa::IServiceLocator* locator);
    ~AntiBannerSession();

    // Builds the session of `user` and its browser session. A failure throws.
    void Initialize(const oxa::bytes_t& user, AntiBannerSessionSettings settings,
                    const BannerBlockerServices& services);
    void FinalRelease() noexcept;

    // No verdict for a request without a referer; {Undefined, Undefined} when neither the lists
    // nor the filter lists have anything to say. A failure throws.
    std::optional<anti_banner_facade::Verdict> Analyze(const anti_banner_facade::RequestInfo& request) const;

    // New filter-list providers for `settings`, then the settings themselves. The browser session
    // stays. A failure throws and keeps what was replaced before it.
    void SetSettings(const AntiBannerSessionSettings& settings);

    void OnCommonSelectorsUpdated(const Selectors& selectors) override;

private:
    void ApplyRulesProviders(const AntiBannerSessionSettings& settings);
    void UpdateBrowserRulesProvider();
    void CreateCssBlockingSession(browser_integration::anti_banner::ICssBlockingSessionFactory& factory);
    void ApplyCssSelectors(const Selectors& selectors) const;

    oxa::objptr_t<ICssRulesProvider> CurrentCssRulesProvider() const;

    oxa::bytes_t m_user;
    // The SID's string form, for the traces and the browser events.
    oxa::string16_t m_userText;
    oxa::objptr_t<IRulesProviderFactory> m_rulesProviderFactory;
    oxa::objptr_t<app_core::IUrlTextNormalizer> m_urlTextNormalizer;
    std::shared_ptr<AntiBannerSessionSettingsHolder> m_settings;
    std::shared_ptr<const UserListAnalyzer> m_userLists;
    std::shared_ptr<CssRulesEventsReceiverProxy> m_receiverProxy;
    oxa::objptr_t<ICssRulesEvents> m_cssRulesEvents;
    oxa::objptr_t<browser_integration::anti_banner::IAntiBannerSessionEvents> m_browserEvents;
    oxa::objptr_t<SessionBasedRulesProvider> m_browserRulesProvider;
    // Set once, before the proxy is ready.
    oxa::objptr_t<browser_integration::anti_banner::ICssBlockingSession> m_cssBlockingSession;

    // Guards the two providers, which are replaced whole.
    mutable oxa::platform::RecursiveLock m_lock;
    oxa::objptr_t<IUrlAnalyzer> m_urlAnalyzer;
    oxa::objptr_t<ICssRulesProvider> m_cssRulesProvider;
};

oxa::objptr_t<AntiBannerSession> CreateAntiBannerSession(oxa::IServiceLocator* locator, const oxa::bytes_t& user,
                                                         AntiBannerSessionSettings settings,
                                                         const BannerBlockerServices& services);

} // namespace wz::anti_banner
