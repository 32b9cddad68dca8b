/*
 * Plays the browser's side of CSS blocking towards the module, with no browser running. The
 * factory builds a session, lists it and hands the module a counted pointer; the module then
 * pushes selector updates in, while a test asks for site rules and reports pages through the
 * clients the session was given. Selectors are copied into plain records on the way. A mutex in
 * each class guards the failure codes, the client pointers and the session list, and clients and
 * test actions are called from copies taken under it, after it is released.
 */
#include "host/css_blocking_sessions.h"

#include "internal/oxa/boundary.h"

#include <algorithm>
#include <utility>

namespace wz::host {

namespace anti_banner = browser_integration::anti_banner;

// Copies the values and strings out, so a record can be read after the caller's groups are gone.
// The order of groups and selectors is kept, and it counts when records are compared, since
// vectors compare element by element.
SelectorGroupRecords RecordsOf(const anti_banner::SelectorGroups& groups)
{
    SelectorGroupRecords records;
    for (const anti_banner::SelectorGroup& group : groups) {
        SelectorGroupRecord& record = records.emplace_back();
        record.value = group.value;
        for (const oxa::string8_t& selector : group.selectors) {
            record.selectors.emplace_back(selector.view());
        }
    }
    return records;
}

CssBlockingSession::CssBlockingSession(const oxa::bytes_t& user, const anti_banner::SelectorGroups& selectors,
                                       const anti_banner::CssBlockingSessionClients& clients)
    : m_user(user.begin(), user.end()), m_rulesProvider(clients.rulesProvider), m_events(clients.events)
{
    // The creation selectors are the first history entry, so updates follow from the second on.
    m_history.Add(RecordsOf(selectors));
}

oxa::result_t CssBlockingSession::SetCommonSelectors(const anti_banner::SelectorGroups& selectors) noexcept
{
    return oxa::AtBoundarySilently([&] {
        std::unique_lock lock(m_mutex);
        // Read in the same locked step that takes the action, so a failure that the action itself
        // sets counts from the next update, not this one. The exchange empties the slot, so the
        // action runs once, even if this update then fails.
        const oxa::result_t failure = m_updateFailure;
        const auto action = std::exchange(m_onNextUpdate, {});
        // The action may call SetUpdateFailure or OnNextUpdate, which lock the same mutex and
        // would deadlock if it were still held.
        lock.unlock();
        if (action) {
            action();
        }
        if (oxa::Failed(failure)) {
            return failure;
        }
        m_history.Add(RecordsOf(selectors));
        return oxa::result::Ok;
    });
}

std::vector<std::uint8_t> CssBlockingSession::User() const
{
    return m_user;
}

std::vector<SelectorGroupRecords> CssBlockingSession::CommonSelectorHistory() const
{
    return m_history.All();
}

void CssBlockingSession::SetUpdateFailure(oxa::result_t failure)
{
    const std::lock_guard lock(m_mutex);
    m_updateFailure = failure;
}

void CssBlockingSession::OnNextUpdate(std::function<void()> action)
{
    const std::lock_guard lock(m_mutex);
    m_onNextUpdate = std::move(action);
}

SiteRules CssBlockingSession::GetRulesForSite(const std::string& url) const
{
    // A counted copy: a Close on another thread cannot take the provider away in the middle of the
    // call.
    const auto provider = RulesProvider();
    if (!provider) {
        return {oxa::result::InvalidArgument, {}, false};
    }
    anti_banner::SelectorGroups groups;
    SiteRules rules;
    rules.code = provider->GetRulesForSite(oxa::string8_t(url), &groups, &rules.noCommonSelectors);
    // Converted whatever the code is, so a test also sees groups that came with a failure.
    rules.groups = RecordsOf(groups);
    return rules;
}

oxa::result_t CssBlockingSession::ReportPage(std::uint32_t processId, const std::string& pageUrl,
                                             std::uint32_t blockedAmount) const
{
    const auto events = Events();
    if (!events) {
        return oxa::result::InvalidArgument;
    }
    anti_banner::PageProcessedInfo info;
    info.processId = processId;
    info.pageUrl = oxa::string8_t(pageUrl);
    info.blockedAmount = blockedAmount;
    return events->OnWebPageProcessed(info);
}

void CssBlockingSession::Close()
{
    std::unique_lock lock(m_mutex);
    // The locals carry the references past the unlock and drop them at the end of the function.
    // Released under the lock, a client whose destruction calls back into this session would
    // deadlock.
    auto rulesProvider = std::move(m_rulesProvider);
    auto events = std::move(m_events);
    lock.unlock();
    // The module's objects may go now, outside the lock.
}

oxa::objptr_t<anti_banner::IRulesProvider> CssBlockingSession::RulesProvider() const
{
    const std::lock_guard lock(m_mutex);
    return m_rulesProvider;
}

oxa::objptr_t<anti_banner::IAntiBannerSessionEvents> CssBlockingSession::Events() const
{
    const std::lock_guard lock(m_mutex);
    return m_events;
}

oxa::result_t CssBlockingSessionFactory::CreateSession(const oxa::bytes_t& userSid,
                                                       const anti_banner::SelectorGroups& selectors,
                                                       const anti_banner::CssBlockingSessionClients& clients,
                                                       anti_banner::ICssBlockingSession** session) noexcept
{
    if (session == nullptr || clients.rulesProvider == nullptr || clients.events == nullptr) {
        return oxa::result::InvalidArgument;
    }
    return oxa::AtBoundarySilently([&] {
        std::unique_lock lock(m_mutex);
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        lock.unlock();
        // The session takes its references to the module's clients outside the lock.
        auto made = std::make_shared<CssBlockingSession>(userSid, selectors, clients);
        // The session is listed before its pointer goes out, so a test finds it in Sessions() once
        // the module has it. The failure code is not read again here: one set during construction
        // applies to the next call.
        lock.lock();
        m_sessions.push_back(made);
        lock.unlock();
        // This reference is the caller's; the list owns the session separately, through its
        // shared_ptr.
        made->AddRef();
        *session = made.get();
        return oxa::result::Ok;
    });
}

void CssBlockingSessionFactory::SetFailure(oxa::result_t failure)
{
    const std::lock_guard lock(m_mutex);
    m_failure = failure;
}

std::vector<std::shared_ptr<CssBlockingSession>> CssBlockingSessionFactory::Sessions() const
{
    const std::lock_guard lock(m_mutex);
    return m_sessions;
}

std::shared_ptr<CssBlockingSession>
CssBlockingSessionFactory::LatestSessionOf(const std::vector<std::uint8_t>& user) const
{
    const std::lock_guard lock(m_mutex);
    // Searched from the back, so of two sessions for one user the newer is found. User() reads a
    // const member and takes no lock, so it can be called under this one.
    const auto found = std::find_if(m_sessions.rbegin(), m_sessions.rend(),
                                    [&](const auto& session) { return session->User() == user; });
    return found == m_sessions.rend() ? nullptr : *found;
}

void CssBlockingSessionFactory::CloseSessions()
{
    // Walks a copy of the list, so the factory's lock is free while clients are released. A
    // session listed after the copy was taken stays open.
    for (const auto& session : Sessions()) {
        session->Close();
    }
}

} // namespace wz::host
