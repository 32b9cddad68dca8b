// The rules providers that one user's browser session asks for the selectors of a site. The
// session-based provider is made once per session and is the one that the browser integration
// holds, for as long as it likes: it keeps the user's own lists out of it (a page on the domain
// white list gets no selectors at all) and asks the filter lists through a provider for browsers,
// which the session replaces whenever its selector provider changes. Browser-integration threads
// ask while the task thread replaces.
#pragma once

#include "browser_integration/anti_banner/css_blocking.h"
#include "facade_desktop/anti_banner/blocker/user_list_analyzer.h"
#include "internal/oxa/object_base.h"
#include "internal/platform/recursive_lock.h"
#include "oxa/objptr.h"
#include "wz/anti_banner/css_rules_provider.h"

#include <memory>

namespace wz::anti_banner {

// A provider for browsers over `selectors`: one group, value 0, with the page's selectors.
oxa::objptr_t<browser_integration::anti_banner::IRulesProvider>
CreateRulesProviderForBrowser(oxa::IServiceLocator* locator, oxa::objptr_t<ICssRulesProvider> selectors);

class SessionBasedRulesProvider : public browser_integration::anti_banner::IRulesProvider,
                                  public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                  oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<browser_integration::anti_banner::IRulesProvider>;

    explicit SessionBasedRulesProvider(oxa::IServiceLocator* locator);

    void Initialize(std::shared_ptr<const UserListAnalyzer> userLists);

    oxa::result_t GetRulesForSite(const oxa::string8_t& url, browser_integration::anti_banner::SelectorGroups* rules,
                                  bool* noCommonSelectors) noexcept override;

    // Later questions go to `provider`; those under way finish with the one they took.
    void SetRulesProvider(oxa::objptr_t<browser_integration::anti_banner::IRulesProvider> provider);

private:
    // Set once by Initialize.
    std::shared_ptr<const UserListAnalyzer> m_userLists;
    oxa::platform::RecursiveLock m_lock;
    oxa::objptr_t<browser_integration::anti_banner::IRulesProvider> m_provider;
};

oxa::objptr_t<SessionBasedRulesProvider>
CreateSessionBasedRulesProvider(oxa::IServiceLocator* locator, std::shared_ptr<const UserListAnalyzer> userLists);

} // namespace wz::anti_banner
