// The host of the banner blocker's tests: the stand-in host's core services, URL normalizers,
// anti-banner sinks and CSS blocking sessions; the module's URL and URL-matcher factories; a
// recording event listener; and a rules provider factory whose analyzers and selector providers
// answer from the test's own tables. Its selector providers hold their client's events object and
// hear of "commits" as the real ones do, under one lock, so that a test can bring new common
// selectors at any time. The blocker is made with the task's event sink, as the task makes it.
#pragma once

#include "../fake_event_listener.h"
#include "../verdict_comparison.h"
#include "facade_desktop/anti_banner/blocker/banner_blocker.h"
#include "facade_desktop/anti_banner/events/task_event_sink.h"
#include "host/anti_banner_sinks.h"
#include "host/core_services.h"
#include "host/css_blocking_sessions.h"
#include "host/host_object.h"
#include "host/kept_records.h"
#include "host/tracer.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "internal/helpers/principal_id/principal_id_converters.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "services/url_processing/url_factory.h"
#include "services/url_processing/url_matcher_factory.h"
#include "wz/anti_banner/block_events.h"
#include "wz/anti_banner/css_rules_provider.h"
#include "wz/anti_banner/rules_provider_factory.h"
#include "wz/anti_banner/task_settings.h"
#include "wz/anti_banner/url_analyzer.h"
#include "wz/anti_banner_facade/url_analyzer.h"
#include "wz/anti_banner_facade/verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace wz::tests::blocker {

// The module's anti-banner, not the shared fakes' namespace of the same name.
namespace anti_banner = wz::anti_banner;

using wz::anti_banner::ContentType;
using wz::anti_banner::RequestType;
using wz::anti_banner::Selectors;
using wz::anti_banner::UrlVerdict;
using wz::anti_banner_facade::RequestInfo;
using wz::anti_banner_facade::Verdict;
using wz::anti_banner_facade::VerdictReason;
using wz::anti_banner_facade::VerdictSource;

// The fakes fail only with a code for which oxa::Failed holds, and this one is such a code. Tests
// compare it exactly to see that it was passed on and not replaced.
inline constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);
inline constexpr std::uint32_t BrowserPid = 4100;

// What a request gets when no user list matches and the engine answers NotFound.
inline const Verdict NoListVerdict{};
// Source and reason are compared together. UserBlackUrl and RulesBlackUrl share the reason and
// differ in the source, which is how a test sees whether a list or the engine decided.
inline const Verdict WhiteDomain{VerdictSource::UserLists, VerdictReason::WhiteDomain};
inline const Verdict UserWhiteUrl{VerdictSource::UserLists, VerdictReason::WhiteRequestUrl};
inline const Verdict UserBlackUrl{VerdictSource::UserLists, VerdictReason::BlackRequestUrl};
inline const Verdict RulesBlackUrl{VerdictSource::DataBase, VerdictReason::BlackRequestUrl};
inline const Verdict RulesWhiteUrl{VerdictSource::DataBase, VerdictReason::WhiteRequestUrl};

// Goes through the module's own converter, so these bytes are the form in which the module itself
// writes the SID.
inline std::vector<std::uint8_t> Sid(const char16_t* text)
{
    const auto sid = helpers::ConvertStringToSid(oxa::string16_t(text));
    return {sid.begin(), sid.end()};
}

// Copies into the module's byte container, the form in which AnalyzeUrl and the settings entries
// take a user.
inline oxa::bytes_t Bytes(const std::vector<std::uint8_t>& bytes)
{
    oxa::bytes_t result;
    for (const std::uint8_t byte : bytes) {
        result.push_back(byte);
    }
    return result;
}

// The two users differ only in the last number of the SID, so a session looked up by less than the
// whole SID would be shared between them.
inline const char16_t* const UserA = u"S-1-5-21-1000-2000-3000-1001";
inline const char16_t* const UserB = u"S-1-5-21-1000-2000-3000-1002";

// Turns each 16-bit unit into one char without any encoding, so it is right for ASCII text only.
inline std::string Narrow(const oxa::string16_t& text)
{
    return {text.begin(), text.end()};
}

// Widens each char to one unit. UTF-8 is not decoded, so test texts must be ASCII.
inline oxa::string16_t Wide(const std::string& text)
{
    return {text.begin(), text.end()};
}

// The URL is 16-bit text while the referer and content type are 8-bit. An empty referer makes a
// request that the blocker answers with False and no verdict.
inline RequestInfo Request(const std::string& url, const std::string& referer, const std::string& contentType = "",
                           bool xmlHttpRequest = false)
{
    RequestInfo request;
    request.url = Wide(url);
    request.referer = oxa::string8_t(referer);
    request.contentType = oxa::string8_t(contentType);
    request.isXmlHttpRequest = xmlHttpRequest;
    return request;
}

// Keeps the order and any duplicates of the given pairs, with the flag of each entry beside its
// value.
inline oxa::types::vector_t<EnabledString16> Entries(std::initializer_list<std::pair<std::string, bool>> entries)
{
    oxa::types::vector_t<EnabledString16> list;
    for (const auto& [value, enabled] : entries) {
        list.push_back(EnabledString16{Wide(value), enabled});
    }
    return list;
}

// Passing {} as the settings gives a user who is switched on and has empty lists.
inline anti_banner::TaskPerUserSettings UserEntry(const char16_t* user, anti_banner::TaskUserSettings settings)
{
    anti_banner::TaskPerUserSettings entry;
    entry.user = Bytes(Sid(user));
    entry.settings = std::move(settings);
    return entry;
}

// Copies each selector's text, so the result may outlive the selectors, which the events callback
// receives only by reference.
inline std::vector<std::string> Strings(const Selectors& selectors)
{
    std::vector<std::string> strings;
    for (const auto& selector : selectors) {
        strings.emplace_back(selector.view());
    }
    return strings;
}

// The inverse of Strings: the fakes keep plain strings and convert them only when they hand them
// to the module.
inline Selectors SelectorsOf(const std::vector<std::string>& strings)
{
    Selectors selectors;
    for (const auto& text : strings) {
        selectors.push_back(oxa::string8_t(text));
    }
    return selectors;
}

// One group, value 0, as the module hands selectors over.
inline host::SelectorGroupRecords Group(std::vector<std::string> selectors)
{
    return {host::SelectorGroupRecord{0, std::move(selectors)}};
}

// What a rule-engine analyzer was asked.
struct RuleQuestion
{
    // The URL and the page are kept as the analyzer received them, which is after normalization,
    // so expected values must be written in normalized form.
    std::string url;
    std::string page;
    ContentType contentType = ContentType::Unknown;
    RequestType requestType = RequestType::Default;

    // Compares all four fields, so a wrong content or request type fails a test just as a wrong
    // URL does.
    friend bool operator==(const RuleQuestion&, const RuleQuestion&) = default;
    friend std::ostream& operator<<(std::ostream& out, const RuleQuestion& question)
    {
        return out << '{' << question.url << ", " << question.page << ", "
                   << static_cast<std::uint32_t>(question.contentType) << ", "
                   << static_cast<std::uint32_t>(question.requestType) << '}';
    }
};

// The rule engine's answers and the providers' subscriptions, shared by everything that the fake
// factory hands out. Like the real factory's notifier, a commit tells every live provider's
// client under one lock, on the committing thread.
class FakeRules
{
public:
    // The page selectors of one site, and whether the common ones apply there.
    struct SiteSelectors
    {
        // The defaults, no selectors of its own and the common ones in use, are also what SiteOf
        // returns for a URL that was never set.
        std::vector<std::string> selectors;
        bool useCommon = true;
    };

    // The key must equal the URL that reaches the analyzer, so it has to be in normalized,
    // lower-case form. A second answer for the same URL replaces the first.
    void Answer(const std::string& url, UrlVerdict verdict)
    {
        const std::lock_guard lock(m_mutex);
        m_verdicts[url] = verdict;
    }
    // Holds for every later analysis until it is set back to oxa::result::Ok. Questions are still
    // recorded meanwhile.
    void FailAnalysis(oxa::result_t code)
    {
        const std::lock_guard lock(m_mutex);
        m_analysisFailure = code;
    }
    // Replaces the whole entry of the site, both its selectors and its flag.
    void SetSite(const std::string& url, SiteSelectors site)
    {
        const std::lock_guard lock(m_mutex);
        m_sites[url] = std::move(site);
    }

    UrlVerdict VerdictFor(const RuleQuestion& question)
    {
        // Recorded before the lookup, so a question counts even when no answer was set or the
        // analysis is about to fail.
        questions.Add(question);
        const std::lock_guard lock(m_mutex);
        const auto found = m_verdicts.find(question.url);
        // A URL without an answer is not an error: NotFound lets a test name only the URLs it
        // cares about.
        return found == m_verdicts.end() ? UrlVerdict::NotFound : found->second;
    }
    oxa::result_t AnalysisFailure() const
    {
        const std::lock_guard lock(m_mutex);
        return m_analysisFailure;
    }
    // Returns a copy made under the lock, so a commit on another thread cannot change it while the
    // caller reads it.
    std::vector<std::string> CommonSelectors() const
    {
        const std::lock_guard lock(m_mutex);
        return m_common;
    }
    SiteSelectors SiteOf(const std::string& url) const
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_sites.find(url);
        return found == m_sites.end() ? SiteSelectors{} : found->second;
    }

    // New common selectors, told to every subscribed client in subscription order.
    void Commit(std::vector<std::string> common)
    {
        // Held through all the callbacks, so a provider made or dropped on another thread waits
        // until the commit is over. A client may ask for the common selectors from within its
        // callback, as the mutex is recursive, but it must not make or drop a provider on this
        // thread, which would change m_subscribers under the loop.
        const std::lock_guard lock(m_mutex);
        // Stored before anybody is told, so a client that reads the common selectors from its
        // callback already gets the new ones.
        m_common = std::move(common);
        const Selectors selectors = SelectorsOf(m_common);
        for (anti_banner::ICssRulesEvents* client : m_subscribers) {
            // Providers without a client are in the list as null and are passed over.
            if (client != nullptr) {
                static_cast<void>(client->OnCommonSelectorsUpdated(selectors));
            }
        }
    }

    // The client of a provider, for the provider's life; null when it has none.
    void Subscribe(anti_banner::ICssRulesEvents* client)
    {
        // Null is added too, so that each provider has exactly one entry and Subscribers counts
        // the live providers, with or without a client.
        const std::lock_guard lock(m_mutex);
        m_subscribers.push_back(client);
    }
    void Unsubscribe(anti_banner::ICssRulesEvents* client)
    {
        const std::lock_guard lock(m_mutex);
        // Removes one entry only. If two providers share a client the list is {A, A}, and after
        // one of them goes {A} is left, so the other still hears of commits. The client must be in
        // the list, since erasing the end iterator is undefined; the provider's constructor and
        // destructor keep the calls paired.
        m_subscribers.erase(std::find(m_subscribers.begin(), m_subscribers.end(), client));
    }
    std::size_t Subscribers() const
    {
        const std::lock_guard lock(m_mutex);
        return m_subscribers.size();
    }

    host::KeptRecords<RuleQuestion> questions;
    // The serial of the provider that answered each page question, in order.
    host::KeptRecords<int> siteAnswers;

private:
    // Recursive because Commit calls clients while holding it and they may come back through a
    // getter; mutable because the getters are const.
    mutable std::recursive_mutex m_mutex;
    std::map<std::string, UrlVerdict> m_verdicts;
    oxa::result_t m_analysisFailure = oxa::result::Ok;
    // Starts with one selector, so a test that never commits still gets a common selector.
    std::vector<std::string> m_common{".ad"};
    std::map<std::string, SiteSelectors> m_sites;
    // These pointers own nothing. The provider that subscribed a client holds a reference to it
    // until after it has unsubscribed.
    std::vector<anti_banner::ICssRulesEvents*> m_subscribers;
};

// Keeps no state of its own: every analyzer reads the shared tables, so an answer set after a
// session was made still reaches that session.
class FakeUrlAnalyzer : public anti_banner::IUrlAnalyzer,
                        public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<anti_banner::IUrlAnalyzer>;

    explicit FakeUrlAnalyzer(std::shared_ptr<FakeRules> rules) : m_rules(std::move(rules))
    {}

    oxa::result_t AnalyzeUrl(const char* url, const char* currentPageUrl, ContentType contentType,
                             RequestType requestType, UrlVerdict* verdict) noexcept override
    {
        // The question is put first and the failure looked up second, so a failing analysis is
        // still recorded. The verdict is written on success only.
        const UrlVerdict found = m_rules->VerdictFor({url, currentPageUrl, contentType, requestType});
        const oxa::result_t failure = m_rules->AnalysisFailure();
        if (!oxa::Failed(failure)) {
            *verdict = found;
        }
        return failure;
    }

private:
    std::shared_ptr<FakeRules> m_rules;
};

// A provider's life is its subscription: it starts to hear of commits when it is constructed and
// stops when it is destroyed.
class FakeCssRulesProvider : public anti_banner::ICssRulesProvider,
                             public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                             oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<anti_banner::ICssRulesProvider>;

    FakeCssRulesProvider(std::shared_ptr<FakeRules> rules, oxa::objptr_t<anti_banner::ICssRulesEvents> client,
                         int serial)
        : m_rules(std::move(rules)), m_client(std::move(client)), m_serial(serial)
    {
        // Uses the member, because the parameter has been moved from by the time the body runs.
        m_rules->Subscribe(m_client.Get());
    }
    ~FakeCssRulesProvider()
    {
        // The body runs before the members are destroyed, so the client is still referenced here.
        // Taking the rules' lock also waits for a commit on another thread, and no commit can tell
        // the client through this provider afterwards.
        m_rules->Unsubscribe(m_client.Get());
    }

    oxa::result_t GetCommonSelectors(Selectors* selectors) noexcept override
    {
        *selectors = SelectorsOf(m_rules->CommonSelectors());
        return oxa::result::Ok;
    }
    oxa::result_t GetSelectors(const char* url, Selectors* selectors, bool* useCommonSelectors) noexcept override
    {
        // Notes which provider answered, so a test can tell whether a page was served by the
        // providers made before or after a settings change.
        m_rules->siteAnswers.Add(m_serial);
        const auto site = m_rules->SiteOf(url);
        *selectors = SelectorsOf(site.selectors);
        *useCommonSelectors = site.useCommon;
        return oxa::result::Ok;
    }

private:
    std::shared_ptr<FakeRules> m_rules;
    oxa::objptr_t<anti_banner::ICssRulesEvents> m_client;
    int m_serial;
};

// What CreateProviders was asked.
struct ProvidersRequest
{
    // Holds only whether an events object was passed and not which one, so expected values can be
    // written as plain flags.
    bool usePartnerList = false;
    bool withEvents = false;

    friend bool operator==(const ProvidersRequest&, const ProvidersRequest&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ProvidersRequest& request)
    {
        return out << '{' << request.usePartnerList << ", " << request.withEvents << '}';
    }
};

// Hands out analyzers and selector providers that all share one FakeRules, and lets a test make
// the creation fail or step in halfway through it.
class FakeRulesProviderFactory final : public host::HostObject<anti_banner::IRulesProviderFactory>
{
public:
    oxa::result_t CreateProviders(const bool* usePartnerList, anti_banner::ICssRulesEvents* const* events,
                                  anti_banner::IUrlAnalyzer** urlAnalyzer,
                                  anti_banner::ICssRulesProvider** cssRulesProvider) noexcept override
    {
        // Noted before the failure check, so refused attempts are in the list as well.
        requests.Add({*usePartnerList, *events != nullptr});
        if (oxa::Failed(m_failure)) {
            return m_failure;
        }
        // The method is noexcept while this work allocates and runs a test's action, so it goes
        // through AtBoundarySilently, whose result becomes the method's own.
        return oxa::AtBoundarySilently([&] {
            auto analyzer = oxa::CreateObject<anti_banner::IUrlAnalyzer, FakeUrlAnalyzer>(nullptr, rules);
            // fetch_add returns the old count, so the serials start at 1: the first provider gets
            // 0 + 1, the next 1 + 1. Constructing the provider also subscribes its client.
            auto css = oxa::CreateObject<anti_banner::ICssRulesProvider, FakeCssRulesProvider>(
                nullptr, rules, oxa::objptr_t<anti_banner::ICssRulesEvents>(*events), m_made.fetch_add(1) + 1);
            // The exchange empties the slot before the action runs, so the action happens once,
            // even if it leads to another creation. The new provider is already subscribed here,
            // so a commit made by the action reaches the client before CreateProviders has
            // returned.
            if (auto action = std::exchange(m_onCreation, {})) {
                action();
            }
            *urlAnalyzer = analyzer.Detach();
            *cssRulesProvider = css.Detach();
        });
    }

    void Fail(oxa::result_t code)
    {
        // Stays in force for every creation until oxa::result::Ok is set.
        m_failure = code;
    }
    // Runs once the next providers are made, before they are handed out.
    void OnCreation(std::function<void()> action)
    {
        m_onCreation = std::move(action);
    }
    // The providers made so far.
    int Made() const
    {
        return m_made.load();
    }

    // Each analyzer and provider shares ownership of these tables, so they stay valid for
    // whichever object goes last.
    std::shared_ptr<FakeRules> rules = std::make_shared<FakeRules>();
    host::KeptRecords<ProvidersRequest> requests;

private:
    oxa::result_t m_failure = oxa::result::Ok;
    std::function<void()> m_onCreation;
    // Atomic because sessions may be made on several threads, and each provider needs a serial of
    // its own.
    std::atomic<int> m_made{0};
};

using wz::tests::anti_banner::FakeEventListener;
using wz::tests::anti_banner::PluginEventRecord;

// A matcher factory that passes through to `target` and can be told to fail.
class SteeredMatcherFactory final : public host::HostObject<services::url_processing::IUrlMatcherFactory>
{
public:
    oxa::result_t
    CreateUrlMatcherFromDescriptions(const oxa::types::vector_t<services::url_processing::UrlMaskDescription>& masks,
                                     services::url_processing::IUrlMatcher** out) noexcept override
    {
        // Passes straight through: neither the set failure nor the record of flags applies to this
        // way of making a matcher.
        return target->CreateUrlMatcherFromDescriptions(masks, out);
    }
    oxa::result_t CreateUrlMatcher(const oxa::types::vector_t<oxa::string16_t>& masks, bool expandMask,
                                   services::url_processing::IUrlMatcher** out) noexcept override
    {
        // Recorded ahead of the failure check, so the flag of a refused call is kept too.
        expanded.Add(expandMask);
        if (oxa::Failed(failure)) {
            return failure;
        }
        return target->CreateUrlMatcher(masks, expandMask, out);
    }

    // Has to be set before the first matcher is asked for, which BlockerHost does before it makes
    // the blocker. The host also resets it before counting the module's objects.
    oxa::objptr_t<services::url_processing::IUrlMatcherFactory> target;
    oxa::result_t failure = oxa::result::Ok;
    host::KeptRecords<bool> expanded;
};

inline std::vector<host::TraceRecord> RecordsWith(const host::Tracer& tracer, const std::string& text)
{
    std::vector<host::TraceRecord> found;
    for (const host::TraceRecord& record : tracer.Records()) {
        // A plain, case-sensitive search anywhere in the record. A record counts once however
        // often it holds the text, and the results keep the tracer's order.
        if (record.text.find(text) != std::string::npos) {
            found.push_back(record);
        }
    }
    return found;
}

// Everything the blocker finds, and the blocker. Whoever owns it may replace `blocker`; at the end
// every object of the module has gone and every block of the host's allocator is back.
struct BlockerHost
{
    BlockerHost()
    {
        // The services are published before anything is created, as the factories, the event sink
        // and the blocker are all given this locator.
        sinks.PublishIn(core.locator);
        core.locator.Publish<anti_banner::IAntiBannerEventListener>(&listener);
        core.locator.Publish<app_core::IUrlNormalizationService>(&normalization);
        urls = oxa::CreateInstance<services::url_processing::IUrlFactory, services::url_processing::UrlFactory>(
            &core.locator);
        matchers.target = oxa::CreateInstance<services::url_processing::IUrlMatcherFactory,
                                              services::url_processing::UrlMatcherFactory>(&core.locator);
        // Comes before MakeBlocker, which passes the sink on; the other way round the blocker
        // would be given an empty pointer.
        eventSink = anti_banner::CreateTaskEventSink(&core.locator);
        blocker = MakeBlocker();
    }
    // Not copyable: the locator and the blocker hold pointers to this object's own members, and a
    // copy would still refer to the original's.
    BlockerHost(const BlockerHost&) = delete;
    BlockerHost& operator=(const BlockerHost&) = delete;

    ~BlockerHost()
    {
        // The module's objects are released by hand because the checks below run in the
        // destructor's body, before any member is destroyed. Whatever was still held at that point
        // would be counted as a leak.
        blocker.Reset();
        eventSink.Reset();
        browser.CloseSessions();
        matchers.target.Reset();
        urls.Reset();
        // Compared with the count at the start and not with zero, so objects that existed before
        // this host do not matter.
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore) << "every object of the module has gone";
        EXPECT_EQ(core.allocator.LiveBlocks(), 0U);
    }

    // A blocker over the fake rules, or over `rules`.
    oxa::objptr_t<anti_banner::IBannerBlocker> MakeBlocker(anti_banner::IRulesProviderFactory* rules = nullptr)
    {
        // A null argument selects the host's own fake factory. The services are given by position,
        // so their order here must follow that of the structure's fields.
        return anti_banner::CreateBannerBlocker(
            &core.locator, {oxa::objptr_t<anti_banner::IRulesProviderFactory>(rules != nullptr ? rules : &rulesFactory),
                            oxa::objptr_t<browser_integration::anti_banner::ICssBlockingSessionFactory>(&browser),
                            eventSink, oxa::objptr_t<services::url_processing::IUrlMatcherFactory>(&matchers), urls,
                            oxa::objptr_t<app_core::IUrlTextNormalizer>(&normalizer)});
    }

    // The blocker's answer for `request` of `user`: its code, and the verdict when it gave one.
    std::pair<oxa::result_t, std::optional<Verdict>> Analyze(const RequestInfo& request, const char16_t* user = UserA)
    {
        // A pair that the request path never produces, so that an untouched verdict shows.
        Verdict verdict{VerdictSource::Undefined, VerdictReason::BlackRequestUrl};
        const oxa::result_t code = blocker->AnalyzeUrl(request, Bytes(Sid(user)), &verdict);
        // Success alone is not enough: oxa::result::False means no verdict, so every code but Ok
        // gives an empty optional.
        if (code == oxa::result::Ok) {
            return {code, verdict};
        }
        return {code, std::nullopt};
    }

    std::shared_ptr<host::CssBlockingSession> BrowserSessionOf(const char16_t* user = UserA) const
    {
        // Gives the newest session, so after a drop and a new request the result differs from the
        // pointer taken before.
        return browser.LatestSessionOf(Sid(user));
    }

    std::vector<RuleQuestion> RuleQuestions() const
    {
        return rulesFactory.rules->questions.All();
    }

    // Has to stay the first member: members are initialized in order of declaration, and the count
    // must be taken before any of the others can create an object.
    const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();
    // Declared before the locator, which holds them until it goes.
    host::UrlNormalizationService normalization;
    host::UrlTextNormalizer normalizer;
    host::AntiBannerSinks sinks;
    FakeEventListener listener;
    FakeRulesProviderFactory rulesFactory;
    SteeredMatcherFactory matchers;
    host::CssBlockingSessionFactory browser;
    host::CoreServices core;
    oxa::objptr_t<services::url_processing::IUrlFactory> urls;
    oxa::objptr_t<anti_banner::TaskEventSink> eventSink;
    // Tests may put another blocker here, for instance one from MakeBlocker over other rules;
    // Analyze uses whichever is in place.
    oxa::objptr_t<anti_banner::IBannerBlocker> blocker;
};

} // namespace wz::tests::blocker
