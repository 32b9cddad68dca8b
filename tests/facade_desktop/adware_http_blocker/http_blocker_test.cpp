// The adware blocker as the host and the web site control filters use it: the session registers
// its filters, the response sessions decide on the cloud's category answers, the TLS filter on
// the category cache and the approver; blocks and late answers reach the host's events and the
// statistics client.
#include "app_ctrl/process_monitor.h"
#include "category_blocker_fakes.h"
#include "facade_desktop/adware_http_blocker/http_blocker.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/http_pipeline.h"
#include "host/kept_records.h"
#include "host/process_monitor.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "tests/support/browser_process.h"
#include "webnetstat/statistics_records.h"
#include "webnetstat/web_net_stat.h"
#include "wz/adware/http_blocker.h"
#include "wz/web_site_control/facade_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace blockers = wz::test::blockers;
namespace wsc = wz::web_site_control;
using blockers::Answer;
using ::testing::Contains;
using ::testing::ElementsAre;
using wz::adware::AdwareSiteInfo;
using wz::url_reputation::AnalyzerMode;

// The one process in the fixture's process table. Reports, traces and statistics are compared
// against this id, so a test that needs a process unknown to the host must use another one, as
// 9999 further down.
constexpr std::uint32_t BrowserPid = 4100;
constexpr std::uint64_t BrowserUniqueId = 0x1122334455667788;
constexpr const char16_t* User = u"S-1-5-21-1004";
constexpr const char* AdwarePage = "http://adware.example.com/offer";
constexpr const char* Referer = "http://www.example.org/";
constexpr const char* HostAddress = "192.0.2.7:80";
// An arbitrary failing result for the fakes to return. Its digits also appear in expected trace
// texts, with the 0x prefix for a failed post and without it for a failed lookup, so a new value
// must be changed there too.
constexpr auto PostFailure = static_cast<oxa::result_t>(0x80000221U);

// One shape for what the event sink and the approver are told, so both can be compared with the
// same matchers. The host is held as an owned string, because the site passed to a callback is
// only a reference for that call.
struct Report
{
    bool blocked;
    std::string host;
    std::uint32_t processId;

    friend bool operator==(const Report&, const Report&) = default;
};

// Records both outcomes in one list, so a test that expects exactly one element also proves that
// the opposite event did not fire. Both callbacks return a failure on purpose: every test that
// sees a report also checks that the result changes nothing.
class RecordingEvents final : public wz::host::HostObject<wz::adware::IHttpBlockerEvents>
{
public:
    oxa::result_t OnBlocked(const AdwareSiteInfo& site) noexcept override
    {
        reports.Add({true, std::string(site.host.view()), site.processId});
        // The blocker does not look at the answer.
        return oxa::result::Unexpected;
    }
    oxa::result_t OnNotBlocked(const AdwareSiteInfo& site) noexcept override
    {
        reports.Add({false, std::string(site.host.view()), site.processId});
        return oxa::result::Unexpected;
    }

    wz::host::KeptRecords<Report> reports;
};

// Answers with whatever the test has set. The defaults approve, so a test only needs to set a
// field to get a refusal or a failure.
class ScriptedApprover final : public wz::host::HostObject<wz::adware::IBlockApprover>
{
public:
    oxa::result_t ApproveBlock(const AdwareSiteInfo& site, std::uint8_t& approved) noexcept override
    {
        // The question is recorded before the failure check, so a failing approver still shows
        // that it was asked. The leading true is a fixed filler, not a decision: the approver is
        // asked before anything is blocked.
        asked.Add({true, std::string(site.host.view()), site.processId});
        if (oxa::Failed(failure)) {
            // On failure the out value is left untouched, so the caller has only the result to go
            // by.
            return failure;
        }
        approved = approves;
        return oxa::result::Ok;
    }

    std::uint8_t approves = 1;
    oxa::result_t failure = oxa::result::Ok;
    wz::host::KeptRecords<Report> asked;
};

// Keeps every cloud record posted; fails every post with `failure` when told to.
class FakeStatistics final : public wz::host::HostObject<webnetstat::IWebNetStat2>
{
public:
    // Only Post has a scripted behaviour here; the other three calls answer NotImplemented.
    oxa::result_t GetUrlsInfo(const oxa::SerObjHolder* /*request*/, oxa::SerObjHolder* /*response*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Post(const oxa::SerObjHolder* record,
                       webnetstat::IWebNetStatResponseNotify* /*notify*/) noexcept override
    {
        // Checked before the record is looked at, so a failed post leaves nothing in records and
        // Sent() stays empty.
        if (oxa::Failed(failure)) {
            return failure;
        }
        // The holder is untyped, so the type id has to match before the cast is valid. A record of
        // another type is accepted with Ok but not kept.
        if (record->Descriptor()->typeId == webnetstat::CloudAntiMalwareStat::TypeId) {
            records.Add(*static_cast<const webnetstat::CloudAntiMalwareStat*>(record->Object()));
        }
        return oxa::result::Ok;
    }
    oxa::result_t GetUrlsInfoFromCache(const oxa::SerObjHolder* /*request*/,
                                       oxa::SerObjHolder* /*response*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t Cancel(webnetstat::IWebNetStatResponseNotify* /*notify*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    // The URL, referer, host address and verdict of each record, and that the record describes
    // the browser.
    std::vector<std::vector<std::string>> Sent() const
    {
        // The fields that are the same in every test are checked here, record by record, and the
        // ones that differ are returned. With no records the loop checks nothing and the result is
        // empty.
        std::vector<std::vector<std::string>> sent;
        for (const auto& record : records.All()) {
            EXPECT_EQ(record.client, 2U);
            EXPECT_FALSE(record.silent);
            EXPECT_EQ(std::u16string(record.application.fileName.view()), u"C:\\browser\\browser.exe");
            sent.push_back({std::string(record.url.view()), std::string(record.referer.view()),
                            std::string(record.hostIp.view()), std::string(record.verdict.view())});
        }
        return sent;
    }

    oxa::result_t failure = oxa::result::Ok;
    wz::host::KeptRecords<webnetstat::CloudAntiMalwareStat> records;
};

// Builds a host around the blocker out of fakes and opens one session, so each test starts with
// the filters registered. The destructor then checks that the test left no registration, object,
// allocation or reference behind, which makes every test a leak test as well.
class AdwareBlocker : public ::testing::Test
{
protected:
    AdwareBlocker()
    {
        // All services go into the locator before the blocker is created, since the locator is the
        // only thing the blocker is given to find them with.
        m_core.locator.Publish<app_ctrl::IProcessMonitor>(m_processMonitor.Get());
        m_core.locator.Publish<app_ctrl::IFileHashProvider>(m_hashProvider.Get());
        m_core.locator.Publish<webnetstat::IWebNetStat2>(&m_statistics);
        m_core.locator.Publish<wz::url_reputation::wcc::ICloudAnalyzerFactory>(&m_cloud);
        m_core.locator.Publish<wsc::IFilterFactoryProvider>(&m_provider);
        m_pipeline.PublishIn(m_core.locator);
        // Counted after the fakes and the pipeline are in place and before the blocker exists, so
        // the difference seen at teardown comes from the blocker, its session and what they made.
        m_objectsBefore = oxa::detail::ModuleObjectCount();
        m_blocker = oxa::CreateInstance<wz::adware::IHttpBlocker, wz::adware::HttpBlocker>(&m_core.locator);
        // EXPECT rather than ASSERT, because the fatal assertions of GoogleTest return from the
        // function and cannot be used in a constructor.
        EXPECT_EQ(m_blocker->CreateSession(&m_events, &m_approver, m_session.Receive()), oxa::result::Ok);
    }

    ~AdwareBlocker() override
    {
        // The order matters: first the session and the blocker let go, then the fakes and the
        // pipeline drop what they still hold, and only then are the counts taken. Counting earlier
        // would report objects that are merely waiting for their last holder.
        m_session.Reset();
        m_blocker.Reset();
        m_provider.Clear();
        m_cloud.EndAll();
        m_pipeline.Clear();
        EXPECT_EQ(m_pipeline.RegistrationCount(), 0U);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_core.allocator.LiveBlocks(), 0U);
        // The two sinks are plain members of the fixture, not heap objects, so a reference still
        // held here would point to a destroyed object once the fixture is gone.
        EXPECT_EQ(m_events.References(), 0);
        EXPECT_EQ(m_approver.References(), 0);
    }

    // A complete response as the control would describe it. Tests change just the field they are
    // about, such as an empty URL or another process id.
    wsc::ResponseInfo Response(const std::string& url = AdwarePage) const
    {
        wsc::ResponseInfo response;
        response.url = url.c_str();
        response.referer = Referer;
        response.contentType = "text/html; charset=utf-8";
        response.hostAddress = HostAddress;
        response.processId = static_cast<std::int32_t>(BrowserPid);
        return response;
    }

    // Calls the response side's session factory directly, without the pipeline. Each successful
    // call starts one cloud lookup, so the newest session's lookup is the last in
    // m_cloud.Lookups().
    oxa::objptr_t<wsc::IWebSiteControlFacadeSession> Session(const std::string& url = AdwarePage)
    {
        oxa::objptr_t<wsc::IWebSiteControlFacadeSession> session;
        EXPECT_EQ(m_provider.responseSide.sessions->CreateSession(User, Response(url), session.Receive()),
                  oxa::result::Ok);
        return session;
    }

    static wsc::Verdict VerdictOf(wsc::IWebSiteControlFacadeSession& session)
    {
        // The verdict starts out default constructed, and a session with no answer to give leaves
        // it not final. Asking is not free of effects: the call that finds an answer uses it up
        // and, for adware, sends the block report.
        wsc::Verdict verdict;
        EXPECT_EQ(session.GetVerdict(verdict), oxa::result::Ok);
        return verdict;
    }

    // One connection to `serverName` ("" names none) through the pipeline's TLS step, which asks
    // the filter that the registration's binding makes.
    wz::host::ExchangeReport Connect(const std::string& serverName)
    {
        wz::host::ClientRequest request;
        request.url = "https://" + (serverName.empty() ? std::string("www.example.org") : serverName) + "/";
        request.processId = BrowserPid;
        request.tls = wz::host::TlsRequest{serverName, serverName};
        return m_pipeline.Run(request, {}, wz::host::ServerResponse{}, {"page"});
    }

    // Returns the texts in the order they were traced. Traces from the fixture's constructor are
    // included, so tests either look for one text or compare with a count taken earlier.
    std::vector<std::string> TracesAt(std::uint32_t level) const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_core.tracer.Records()) {
            if (record.level == level) {
                texts.push_back(record.text);
            }
        }
        return texts;
    }

    // The monitor and the hash provider below are built from this table in their initialisers, so
    // it has to be declared before them.
    const std::shared_ptr<const wz::host::ProcessTable> m_processes =
        std::make_shared<const wz::host::ProcessTable>(wz::test::OneBrowser(BrowserPid, BrowserUniqueId));
    const oxa::objptr_t<app_ctrl::IProcessMonitor> m_processMonitor = wz::host::CreateProcessMonitor(m_processes);
    const oxa::objptr_t<app_ctrl::IFileHashProvider> m_hashProvider = wz::host::CreateFileHashProvider(m_processes);
    RecordingEvents m_events;
    ScriptedApprover m_approver;
    FakeStatistics m_statistics;
    blockers::ScriptedCloud m_cloud;
    blockers::FakeFilterFactoryProvider m_provider;
    wz::host::CoreServices m_core;
    // Declared after m_core because it is given the address of its locator: the locator must exist
    // first and be destroyed last.
    wz::host::HttpPipeline m_pipeline{&m_core.locator, {}};
    std::int32_t m_objectsBefore = 0;
    oxa::objptr_t<wz::adware::IHttpBlocker> m_blocker;
    oxa::objptr_t<wz::adware::IHttpBlockerSession> m_session;
};

using Sent = std::vector<std::string>;
// The verdict texts that a statistics record carries, one for each event: this one goes with
// OnBlocked, the next with OnNotBlocked.
constexpr const char* BlockedText = "UFO:(blocked.scc)";
constexpr const char* NotBlockedText = "UFO:(notblocked.scc)";
// The id that the pipeline reports as the blocking filter when the adware TLS filter stops a
// connection.
constexpr std::uint32_t SslFilterId = 0xC3946D20;

TEST_F(AdwareBlocker, RegistersPlainFiltersAndATlsFilterUntilTheSessionGoes)
{
    // Neither side asks for the optional services or switches on the options, which is what makes
    // these filters plain.
    for (const auto* side : {&m_provider.requestSide, &m_provider.responseSide}) {
        EXPECT_EQ(side->options.skipTrustedUrl, 0U);
        EXPECT_EQ(side->options.useContentBlocker, 0U);
        EXPECT_FALSE(side->services.verdictFeedback || side->services.responseProvider ||
                     side->services.urlFilterRegistry || side->services.sessionFilterHost ||
                     side->services.contentBlockerFactory);
    }
    ASSERT_TRUE(m_provider.requestSide.analyzer);
    ASSERT_TRUE(m_provider.responseSide.sessions);
    EXPECT_THAT(TracesAt(oxa::trace_level::Info), Contains("adware filters registered"));

    wz::host::ClientRequest request;
    request.url = "http://www.example.org/";
    request.processId = BrowserPid;
    static_cast<void>(m_pipeline.Run(request, {}, wz::host::ServerResponse{}, {"page"}));
    // One exchange opens one session on each side, which proves that the registered filters are
    // really bound into the pipeline.
    EXPECT_EQ(m_provider.requestProbe.sessions.load(), 1U);
    EXPECT_EQ(m_provider.responseProbe.sessions.load(), 1U);

    m_session.Reset();
    EXPECT_EQ(m_pipeline.RegistrationCount(), 0U);
    static_cast<void>(m_pipeline.Run(request, {}, wz::host::ServerResponse{}, {"page"}));
    // Still 1 after a second exchange: once the session is gone, the filters are no longer asked.
    EXPECT_EQ(m_provider.requestProbe.sessions.load(), 1U);
}

// Each pointer is left out in turn, including the one that receives the session. The failure comes
// back as a result, and the out pointer stays empty.
TEST_F(AdwareBlocker, BothCallbacksAreMandatory)
{
    oxa::objptr_t<wz::adware::IHttpBlockerSession> session;
    EXPECT_EQ(m_blocker->CreateSession(nullptr, &m_approver, session.Receive()), oxa::result::UnknownException);
    EXPECT_EQ(m_blocker->CreateSession(&m_events, nullptr, session.Receive()), oxa::result::UnknownException);
    EXPECT_EQ(m_blocker->CreateSession(&m_events, &m_approver, nullptr), oxa::result::UnknownException);
    EXPECT_FALSE(session);
}

// The request side never blocks: it only warms the cache with a cloud-only lookup.
TEST_F(AdwareBlocker, TheRequestPassesAfterACloudOnlyLookup)
{
    wsc::RequestInfo request;
    request.url = AdwarePage;
    wsc::Verdict verdict;
    ASSERT_EQ(m_provider.requestSide.analyzer->Analyze(User, request, verdict), oxa::result::Ok);
    // The verdict is final although the lookup has no answer yet, and in this test never gets one:
    // the request does not wait for the cloud.
    EXPECT_EQ(verdict.serviceVerdict.recommendedAction, wsc::RecommendedAction::Allow);
    EXPECT_EQ(verdict.serviceVerdict.verdictReason, wsc::VerdictReason::WhiteList);
    EXPECT_TRUE(verdict.serviceVerdict.isFinal);
    ASSERT_EQ(m_cloud.Lookups().size(), 1U);
    EXPECT_EQ(m_cloud.Lookups()[0].mode, AnalyzerMode::CloudOnly);
    EXPECT_EQ(m_cloud.Lookups()[0].url, AdwarePage);
}

TEST_F(AdwareBlocker, AnAdwareAnswerDeniesWithoutCategoriesOnceAndReportsTheBlock)
{
    auto session = Session();
    // The lookup starts when the session is created, before a verdict is asked for, which gives
    // the answer time to arrive while the response is read.
    ASSERT_EQ(m_cloud.Lookups().size(), 1U);
    EXPECT_EQ(m_cloud.Lookups()[0].mode, AnalyzerMode::CacheAndCloud);
    EXPECT_EQ(VerdictOf(*session).serviceVerdict.isFinal, false);

    // Category 112 is what marks adware, wherever it stands in the list: here it is second of
    // three, and in other tests it is first or alone.
    m_cloud.Answer(0, Answer({5, 112, 7}));
    const wsc::Verdict verdict = VerdictOf(*session);
    EXPECT_EQ(verdict.serviceVerdict.recommendedAction, wsc::RecommendedAction::Deny);
    EXPECT_EQ(verdict.serviceVerdict.verdictReason, wsc::VerdictReason::Categories);
    // The reason is Categories, yet the list is handed over empty, so the caller learns that the
    // response is denied but not which category caused it.
    EXPECT_TRUE(verdict.serviceVerdict.categories.empty());
    EXPECT_TRUE(verdict.serviceVerdict.isFinal);
    // The answer is used up: later calls get the default verdict and report nothing more.
    EXPECT_FALSE(VerdictOf(*session).serviceVerdict.isFinal);
    // Dropped before the reports are compared, so that a second report sent on destruction would
    // be caught too.
    session.Reset();

    EXPECT_THAT(m_events.reports.All(), ElementsAre(Report{true, "adware.example.com", BrowserPid}));
    EXPECT_THAT(m_statistics.Sent(), ElementsAre(Sent{AdwarePage, Referer, HostAddress, BlockedText}));
    EXPECT_THAT(TracesAt(oxa::trace_level::Info),
                Contains("ResponseNotifier::IsDenialReponse; url: http://adware.example.com/offer, pid: 4100, "
                         "found in cache: 1, adware: 1"));
    EXPECT_THAT(TracesAt(oxa::trace_level::Info), Contains("Blocked: 1"));
    EXPECT_THAT(TracesAt(oxa::trace_level::Info),
                Contains("wz::adware::helpers::SendEventsAndStatsOnBlocked; url = http://adware.example.com/offer; "
                         "pid = 4100"));
    // The approver belongs to the TLS path; a response is denied without asking it.
    EXPECT_TRUE(m_approver.asked.All().empty());
}

TEST_F(AdwareBlocker, OtherAnswersAllowWithReasonCategories)
{
    // Three answers without 112: another category, no category, and a response with Categorized
    // status, an empty list and its last field set.
    for (const auto& answer :
         {Answer({7}), Answer({}),
          wz::url_reputation::wcc::Response{wz::url_reputation::wcc::Status::Categorized, {}, true}}) {
        auto session = Session();
        // Each pass adds a session and with it a lookup, so the index to answer is 0, then 1, then
        // 2.
        m_cloud.Answer(m_cloud.Lookups().size() - 1, answer);
        const wsc::Verdict verdict = VerdictOf(*session);
        EXPECT_EQ(verdict.serviceVerdict.recommendedAction, wsc::RecommendedAction::Allow);
        EXPECT_EQ(verdict.serviceVerdict.verdictReason, wsc::VerdictReason::Categories);
        EXPECT_TRUE(verdict.serviceVerdict.isFinal);
    }
    EXPECT_TRUE(m_events.reports.All().empty());
    EXPECT_TRUE(m_statistics.records.All().empty());
}

// The answer came after the body: the response has passed, and the blocker says so once.
TEST_F(AdwareBlocker, ALateAdwareAnswerIsReportedAsNotBlockedWhenTheNotifierGoes)
{
    auto session = Session();
    EXPECT_FALSE(VerdictOf(*session).serviceVerdict.isFinal);
    ASSERT_EQ(session->OnContentEnd(), oxa::result::Ok);
    EXPECT_FALSE(VerdictOf(*session).serviceVerdict.isFinal);

    m_cloud.Answer(0, Answer({112}));
    // The answer alone triggers nothing. The report is sent when the session is released without
    // any verdict call having picked the answer up.
    EXPECT_TRUE(m_events.reports.All().empty());
    session.Reset();

    EXPECT_THAT(m_events.reports.All(), ElementsAre(Report{false, "adware.example.com", BrowserPid}));
    EXPECT_THAT(m_statistics.Sent(), ElementsAre(Sent{AdwarePage, Referer, HostAddress, NotBlockedText}));
}

// Same path as the late adware answer, with category 7: releasing the session with an unused
// answer reports only if that answer is adware.
TEST_F(AdwareBlocker, ALateAnswerThatIsNoAdwareReportsNothing)
{
    auto session = Session();
    m_cloud.Answer(0, Answer({7}));
    session.Reset();
    EXPECT_TRUE(m_events.reports.All().empty());
    EXPECT_TRUE(m_statistics.records.All().empty());
}

// A statistic that cannot be posted, or not even made, is traced; the block stands all the same.
TEST_F(AdwareBlocker, AFailingStatisticKeepsTheBlock)
{
    m_statistics.failure = PostFailure;
    auto session = Session();
    m_cloud.Answer(0, Answer({112}));
    EXPECT_EQ(VerdictOf(*session).serviceVerdict.recommendedAction, wsc::RecommendedAction::Deny);
    // The event reaches the host even though the post failed, so the two reports do not depend on
    // each other.
    EXPECT_THAT(m_events.reports.All(), ElementsAre(Report{true, "adware.example.com", BrowserPid}));
    ASSERT_EQ(TracesAt(oxa::trace_level::Error).size(), 1U);
    EXPECT_THAT(TracesAt(oxa::trace_level::Error)[0], ::testing::HasSubstr("0x80000221"));

    // A process that the host does not know has no application record.
    m_statistics.failure = oxa::result::Ok;
    auto stranger = Session();
    wsc::ResponseInfo response = Response();
    response.processId = 9999;
    oxa::objptr_t<wsc::IWebSiteControlFacadeSession> unknown;
    ASSERT_EQ(m_provider.responseSide.sessions->CreateSession(User, response, unknown.Receive()), oxa::result::Ok);
    // The last lookup is the one that the unknown process's session has just started; index 0 was
    // answered above.
    m_cloud.Answer(m_cloud.Lookups().size() - 1, Answer({112}));
    EXPECT_EQ(VerdictOf(*unknown).serviceVerdict.recommendedAction, wsc::RecommendedAction::Deny);
    // One error from the failed post and one from this block. Posting would succeed again by now,
    // so the second error comes from making the record, and the record list stays empty.
    EXPECT_EQ(TracesAt(oxa::trace_level::Error).size(), 2U);
    EXPECT_TRUE(m_statistics.records.All().empty());
}

// Both a missing URL and a missing out pointer come back as UnknownException, and no session is
// handed out.
TEST_F(AdwareBlocker, AResponseWithoutAUrlFailsACheck)
{
    oxa::objptr_t<wsc::IWebSiteControlFacadeSession> session;
    EXPECT_EQ(m_provider.responseSide.sessions->CreateSession(User, Response(""), session.Receive()),
              oxa::result::UnknownException);
    EXPECT_FALSE(session);
    EXPECT_EQ(m_provider.responseSide.sessions->CreateSession(User, Response(), nullptr),
              oxa::result::UnknownException);
}

TEST_F(AdwareBlocker, AFailedLookupIsTracedAndTheResponsePasses)
{
    auto session = Session();
    m_cloud.Fail(0, PostFailure);
    EXPECT_FALSE(VerdictOf(*session).serviceVerdict.isFinal);
    // The list is compared as a whole, so the failed lookup must leave exactly one warning. The
    // verdict stays not final, the same as when no answer has come.
    EXPECT_THAT(TracesAt(oxa::trace_level::Warning),
                ElementsAre("Async request failed, err: 80000221, url: http://adware.example.com/offer"));
}

// One approver answer and everything that must follow from it: the TLS decision, the host's events
// and the statistics records.
struct TlsCase
{
    const char* name;
    std::uint8_t approves;
    wz::host::TlsDecision decision;
    std::vector<Report> reports;
    std::vector<Sent> sent;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of TlsCase. Without
// it a failure would print the parameter as raw bytes.
void PrintTo(const TlsCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class AdwareTls : public AdwareBlocker, public ::testing::WithParamInterface<TlsCase>
{};

// The cache knows the server as adware: the approver decides.
TEST_P(AdwareTls, AKnownAdwareServerIsBlockedWhenTheApproverAgrees)
{
    m_cloud.Cache("adware.example.com", Answer({112, 3}));
    m_approver.approves = GetParam().approves;
    const auto report = Connect("adware.example.com");

    EXPECT_EQ(report.tls, GetParam().decision);
    // Asked exactly once in both cases, with the server name as host and the process id of the
    // connection.
    EXPECT_THAT(m_approver.asked.All(), ElementsAre(Report{true, "adware.example.com", BrowserPid}));
    EXPECT_EQ(m_events.reports.All(), GetParam().reports);
    EXPECT_EQ(m_statistics.Sent(), GetParam().sent);
    // The trace shows the action as a number: 3 when the connection is blocked, 0 when it passes.
    const std::string action = GetParam().decision == wz::host::TlsDecision::Block ? "3" : "0";
    EXPECT_THAT(TracesAt(oxa::trace_level::Info),
                Contains("SslFilter::OnClientHello. pid: 4100, adware: 1, action: " + action));
    // A cached answer settles the matter, so no cloud lookup is started.
    EXPECT_TRUE(m_cloud.Lookups().empty());
}

// A refusal leaves no event and no record at all, not even a not-blocked one. The approved record
// has the bare server name as its URL, and empty referer and host address.
INSTANTIATE_TEST_SUITE_P(Approvals, AdwareTls,
                         ::testing::Values(TlsCase{"Refused", 0, wz::host::TlsDecision::Pass, {}, {}},
                                           TlsCase{"Approved",
                                                   1,
                                                   wz::host::TlsDecision::Block,
                                                   {Report{true, "adware.example.com", BrowserPid}},
                                                   {Sent{"adware.example.com", "", "", BlockedText}}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(AdwareBlocker, ABlockedConnectionIsBlockedByTheAdwareTlsFilter)
{
    m_cloud.Cache("adware.example.com", Answer({112}));
    // The decision alone would not tell which filter made it, so the id is checked as well.
    EXPECT_EQ(Connect("adware.example.com").tlsBlockedBy, SslFilterId);
}

TEST_F(AdwareBlocker, AServerThatTheCacheKnowsAsNoAdwarePasses)
{
    m_cloud.Cache("www.example.org", Answer({7}));
    EXPECT_EQ(Connect("www.example.org").tls, wz::host::TlsDecision::Pass);
    EXPECT_THAT(TracesAt(oxa::trace_level::Info), Contains("SslFilter::OnClientHello. Not adware"));
    // Without category 112 the approver is not asked, and the cached answer also saves the cloud
    // lookup.
    EXPECT_TRUE(m_approver.asked.All().empty());
    EXPECT_TRUE(m_cloud.Lookups().empty());
}

// The cache does not know the server: the connection passes at once; a late adware answer is a
// connection that was not blocked.
TEST_F(AdwareBlocker, AnUnknownServerPassesAndALateAdwareAnswerIsReported)
{
    EXPECT_EQ(Connect("adware.example.com").tls, wz::host::TlsDecision::Pass);
    EXPECT_THAT(m_cloud.CacheQuestions(), ElementsAre("adware.example.com"));
    ASSERT_EQ(m_cloud.Lookups().size(), 1U);
    // The cache has just been asked and had nothing, so the follow-up goes to the cloud only. It
    // asks for the bare server name, not a URL.
    EXPECT_EQ(m_cloud.Lookups()[0].mode, AnalyzerMode::CloudOnly);
    EXPECT_EQ(m_cloud.Lookups()[0].url, "adware.example.com");
    EXPECT_TRUE(m_approver.asked.All().empty());

    m_cloud.Answer(0, Answer({112}));
    // Unlike a late answer to a response, this one is reported as soon as it arrives: the
    // connection has already passed, and nothing has to be released first.
    EXPECT_THAT(m_events.reports.All(), ElementsAre(Report{false, "adware.example.com", BrowserPid}));
    EXPECT_THAT(m_statistics.Sent(), ElementsAre(Sent{"adware.example.com", "", "", NotBlockedText}));
}

TEST_F(AdwareBlocker, AHelloWithoutAServerNamePassesWithOneTrace)
{
    // The constructor has already traced at this level, so the test counts what the connection
    // adds instead of expecting a list of one.
    const auto tracesBefore = TracesAt(oxa::trace_level::Info).size();
    EXPECT_EQ(Connect("").tls, wz::host::TlsDecision::Pass);
    const auto traces = TracesAt(oxa::trace_level::Info);
    ASSERT_EQ(traces.size(), tracesBefore + 1);
    EXPECT_EQ(traces.back(), "SslFilter::OnClientHello. Check server: (null)");
    // With no name there is nothing to look up, so the filter stops before it asks the cache.
    EXPECT_TRUE(m_cloud.CacheQuestions().empty());
}

TEST_F(AdwareBlocker, AFailingApproverFailsTheHelloAndTheConnectionPasses)
{
    m_cloud.Cache("adware.example.com", Answer({112}));
    m_approver.failure = PostFailure;
    EXPECT_EQ(Connect("adware.example.com").tls, wz::host::TlsDecision::Pass);
    // The server is known as adware, but without a decision from the approver the connection is
    // neither blocked nor reported; the single error trace is what remains of the failure.
    EXPECT_TRUE(m_events.reports.All().empty());
    EXPECT_EQ(TracesAt(oxa::trace_level::Error).size(), 1U);
}

TEST_F(AdwareBlocker, AFailingStatisticKeepsTheTlsBlock)
{
    m_cloud.Cache("adware.example.com", Answer({112}));
    m_statistics.failure = PostFailure;
    EXPECT_EQ(Connect("adware.example.com").tls, wz::host::TlsDecision::Block);
    // The approver keeps its default and agrees, so the block and its event go through, and the
    // failed post adds only one error trace.
    EXPECT_THAT(m_events.reports.All(), ElementsAre(Report{true, "adware.example.com", BrowserPid}));
    EXPECT_EQ(TracesAt(oxa::trace_level::Error).size(), 1U);
}

} // namespace
