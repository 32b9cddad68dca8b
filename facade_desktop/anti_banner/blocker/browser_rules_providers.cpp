/*
 * Tells the browser integration which selectors to apply on a page, in two layers. The outer
 * provider checks the page against the user's domain white list and, on a hit, ends there with an
 * empty answer; otherwise it passes the question to the inner provider that is current. The inner
 * one asks the filter lists and wraps their selectors in a single group. The user lists are set
 * once, while the inner provider can be replaced at any time and must be in place before a page
 * off the white list is asked about.
 */
#include "facade_desktop/anti_banner/blocker/browser_rules_providers.h"

#include "internal/oxa/boundary.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "internal/oxa/object_client.h"
#include "internal/oxa/record_stream.h"

#include <cstdint>
#include <mutex>
#include <utility>

namespace wz::anti_banner {
namespace {

using anti_banner_facade::VerdictReason;
using browser_integration::anti_banner::IRulesProvider;
using browser_integration::anti_banner::SelectorGroup;
using browser_integration::anti_banner::SelectorGroups;

// The value of every group this module hands the browser integration.
constexpr std::uint32_t SelectorGroupValue = 0;

class RulesProviderForBrowser : public IRulesProvider,
                                public oxa::ObjectRootEx<oxa::CompositeServiceStrategyHelper>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<IRulesProvider>;

    explicit RulesProviderForBrowser(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
    {}

    void Initialize(oxa::objptr_t<ICssRulesProvider> selectors)
    {
        // GetRulesForSite calls through this pointer without testing it, so an empty one is
        // refused at creation.
        oxa::Check(static_cast<bool>(selectors));
        m_selectors = std::move(selectors);
    }

    oxa::result_t GetRulesForSite(const oxa::string8_t& url, SelectorGroups* rules,
                                  bool* noCommonSelectors) noexcept override
    {
        return oxa::AtBoundary(Tracer(), [&] {
            oxa::Check(rules != nullptr && noCommonSelectors != nullptr);
            // Filled aside and swapped in at the end, so that a failure leaves the caller's groups
            // and flag as they were.
            SelectorGroups groups;
            // The group has to exist before the call, because the provider writes straight into
            // its selectors. A page without selectors therefore yields one empty group, not an
            // empty list.
            groups.push_back(SelectorGroup{SelectorGroupValue, {}});
            // The provider says whether common selectors apply, the caller asks whether they do
            // not: true here becomes false in *noCommonSelectors.
            bool useCommonSelectors = false;
            const oxa::result_t found =
                m_selectors->GetSelectors(url.c_str(), &groups[0].selectors, &useCommonSelectors);
            // The provider answers 0 or fails; anything else is no answer either.
            if (found != oxa::result::Ok) {
                throw oxa::CheckResultFailedException(found);
            }
            *noCommonSelectors = !useCommonSelectors;
            rules->swap(groups);
        });
    }

private:
    // Set once by Initialize.
    oxa::objptr_t<ICssRulesProvider> m_selectors;
};

} // namespace

oxa::objptr_t<IRulesProvider> CreateRulesProviderForBrowser(oxa::IServiceLocator* locator,
                                                            oxa::objptr_t<ICssRulesProvider> selectors)
{
    return oxa::MakeLocatorObject<IRulesProvider, RulesProviderForBrowser>(locator, std::move(selectors));
}

SessionBasedRulesProvider::SessionBasedRulesProvider(oxa::IServiceLocator* locator) : ObjectRootEx(locator)
{}

void SessionBasedRulesProvider::Initialize(std::shared_ptr<const UserListAnalyzer> userLists)
{
    oxa::Check(userLists != nullptr);
    m_userLists = std::move(userLists);
}

oxa::result_t SessionBasedRulesProvider::GetRulesForSite(const oxa::string8_t& url, SelectorGroups* rules,
                                                         bool* noCommonSelectors) noexcept
{
    return oxa::AtBoundary(Tracer(), [&] {
        oxa::Check(rules != nullptr && noCommonSelectors != nullptr);
        const auto verdict = m_userLists->CheckDomainWhiteList(helpers::text::ToUtf16(url));
        // Undefined means that the white list has nothing to say about the page; any other reason
        // ends the question without the filter lists.
        if (verdict.reason == VerdictReason::Undefined) {
            // Only the copy of the pointer is made under the lock. The copy keeps the provider
            // alive through the call, and a replacement need not wait for a running question.
            std::unique_lock lock(m_lock);
            const auto provider = m_provider;
            lock.unlock();
            // Empty until the first SetRulesProvider, so an earlier question fails here, though a
            // white-listed page is answered even then.
            oxa::Check(static_cast<bool>(provider));
            return provider->GetRulesForSite(url, rules, noCommonSelectors);
        }
        oxa::tracer::Trace(Tracer(), oxa::trace_level::Info,
                           "wz::anti_banner::SessionBasedRulesProvider::GetRulesForSite",
                           ", url is whitelisted, no CSS will be provided.");
        // The caller's list may hold old groups. Emptying it does not speak for the common
        // selectors, so the flag is set as well.
        rules->clear();
        *noCommonSelectors = true;
        return oxa::result::Ok;
    });
}

void SessionBasedRulesProvider::SetRulesProvider(oxa::objptr_t<IRulesProvider> provider)
{
    std::unique_lock lock(m_lock);
    // A plain assignment could destroy the old provider right here, with the lock still held.
    m_provider.Swap(provider);
    lock.unlock();
    // The provider replaced goes with `provider`, after the lock.
}

oxa::objptr_t<SessionBasedRulesProvider>
CreateSessionBasedRulesProvider(oxa::IServiceLocator* locator, std::shared_ptr<const UserListAnalyzer> userLists)
{
    return oxa::MakeLocatorObject<SessionBasedRulesProvider, SessionBasedRulesProvider>(locator, std::move(userLists));
}

} // namespace wz::anti_banner
