// The browser integration's CSS blocking sessions (0x4DED2CF2), with no browser behind them. Each
// session that the factory makes is kept, with the user it is for, the common selectors it was
// made with and every update it took, and it holds its rules provider and its page-events object
// as a browser integration does: until it is closed or goes, whatever the module has let go of.
// A test plays the extension through a session: it asks the rules provider for a site's
// selectors and reports processed pages, and it may keep a session after the factory and the
// module's objects are gone. The sessions go with the factory unless a test keeps them, and the
// module must have let go of them by then. The factory and the sessions can be told to fail. Any
// thread; no lock is held while the module is called.
#pragma once

#include "browser_integration/anti_banner/css_blocking.h"
#include "host/host_object.h"
#include "host/kept_records.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace wz::host {

// One selector group as the module handed it over.
struct SelectorGroupRecord
{
    std::uint32_t value = 0;
    std::vector<std::string> selectors;

    friend bool operator==(const SelectorGroupRecord&, const SelectorGroupRecord&) = default;
    friend std::ostream& operator<<(std::ostream& stream, const SelectorGroupRecord& group)
    {
        stream << '{' << group.value << ':';
        for (const auto& selector : group.selectors) {
            stream << ' ' << selector;
        }
        return stream << '}';
    }
};

using SelectorGroupRecords = std::vector<SelectorGroupRecord>;

SelectorGroupRecords RecordsOf(const browser_integration::anti_banner::SelectorGroups& groups);

// What a rules provider answered for one site.
struct SiteRules
{
    oxa::result_t code = oxa::result::Ok;
    SelectorGroupRecords groups;
    bool noCommonSelectors = false;
};

class CssBlockingSession final : public HostObject<browser_integration::anti_banner::ICssBlockingSession>
{
public:
    CssBlockingSession(const oxa::bytes_t& user, const browser_integration::anti_banner::SelectorGroups& selectors,
                       const browser_integration::anti_banner::CssBlockingSessionClients& clients);

    // Kept as the session's common selectors, unless a failure is set.
    oxa::result_t
    SetCommonSelectors(const browser_integration::anti_banner::SelectorGroups& selectors) noexcept override;

    std::vector<std::uint8_t> User() const;
    // The common selectors the session was made with, then those of each accepted update, in order.
    std::vector<SelectorGroupRecords> CommonSelectorHistory() const;
    // What SetCommonSelectors answers from now on; a failure keeps nothing.
    void SetUpdateFailure(oxa::result_t failure);
    // Runs once, on the updating thread, inside the next SetCommonSelectors: a test's way to act
    // while an update is under way.
    void OnNextUpdate(std::function<void()> action);
    // Whether the updates are kept for CommonSelectorHistory: at first they are.
    void KeepRecords(bool keep) noexcept
    {
        m_history.Keep(keep);
    }

    // The extension's question for the page `url` (UTF-8); 0x80000046 once the session is closed.
    SiteRules GetRulesForSite(const std::string& url) const;
    // The extension's report of one page; 0x80000046 once the session is closed.
    oxa::result_t ReportPage(std::uint32_t processId, const std::string& pageUrl, std::uint32_t blockedAmount) const;

    // Lets go of the rules provider and the page-events object, as a browser does when the
    // session ends.
    void Close();

private:
    // The clients, taken under the lock and called outside it.
    oxa::objptr_t<browser_integration::anti_banner::IRulesProvider> RulesProvider() const;
    oxa::objptr_t<browser_integration::anti_banner::IAntiBannerSessionEvents> Events() const;

    const std::vector<std::uint8_t> m_user;
    KeptRecords<SelectorGroupRecords> m_history;
    mutable std::mutex m_mutex;
    oxa::result_t m_updateFailure = oxa::result::Ok;
    std::function<void()> m_onNextUpdate;
    oxa::objptr_t<browser_integration::anti_banner::IRulesProvider> m_rulesProvider;
    oxa::objptr_t<browser_integration::anti_banner::IAntiBannerSessionEvents> m_events;
};

class CssBlockingSessionFactory final : public HostObject<browser_integration::anti_banner::ICssBlockingSessionFactory>
{
public:
    // Null clients are 0x80000046; a failure set makes nothing.
    oxa::result_t CreateSession(const oxa::bytes_t& userSid,
                                const browser_integration::anti_banner::SelectorGroups& selectors,
                                const browser_integration::anti_banner::CssBlockingSessionClients& clients,
                                browser_integration::anti_banner::ICssBlockingSession** session) noexcept override;

    // What CreateSession answers from now on; a success code makes sessions again.
    void SetFailure(oxa::result_t failure);

    // Every session made, in order.
    std::vector<std::shared_ptr<CssBlockingSession>> Sessions() const;
    // The latest session made for `user`, or null.
    std::shared_ptr<CssBlockingSession> LatestSessionOf(const std::vector<std::uint8_t>& user) const;
    // Closes every session made, so that the module's objects can go before the factory does.
    void CloseSessions();

private:
    mutable std::mutex m_mutex;
    oxa::result_t m_failure = oxa::result::Ok;
    std::vector<std::shared_ptr<CssBlockingSession>> m_sessions;
};

} // namespace wz::host
