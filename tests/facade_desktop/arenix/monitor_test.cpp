// The online-game protection as the host and the web site control filters use it: the session
// registers its filters with a block page, a white list and the browser's content blocker; the
// response sessions decide on the cloud's category answers; every TLS connection is decoded.
#include "../adware_http_blocker/category_blocker_fakes.h"
#include "app_core/url_normalization_service.h"
#include "app_ctrl/process_culture.h"
#include "app_ctrl/process_monitor.h"
#include "facade_desktop/arenix/monitor.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/http_pipeline.h"
#include "host/process_culture.h"
#include "host/process_monitor.h"
#include "host/tracer.h"
#include "host/url_normalization_service.h"
#include "internal/oxa/boundary.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "services/url_processing/url_matcher_factory.h"
#include "tests/support/browser_process.h"
#include "tests/support/pattern_matchers.h"
#include "wz/arenix/monitor.h"
#include "wz/arenix/response_provider.h"
#include "wz/parental_control/block_page.h"
#include "wz/url_processing/url.h"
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
using blockers::FakeBrowserContentBlocker;
using ::testing::Contains;
using ::testing::ElementsAre;
using wz::url_reputation::AnalyzerMode;

constexpr std::uint32_t BrowserPid = 4100;
constexpr std::uint64_t BrowserUniqueId = 0x1122334455667788;
constexpr const char16_t* User = u"S-1-5-21-1004";
constexpr const char16_t* OtherUser = u"S-1-5-21-2002";
constexpr const char* GamePage = "http://arenix.example.com/login";

// Hands out one provider whose page names the URL; keeps the cultures it was asked for.
class FakePages final : public wz::host::HostObject<wz::arenix::IResponseServiceProvider>
{
public:
    class Page final : public wz::host::HostObject<wz::arenix::IResponseProvider>
    {
    public:
        oxa::result_t GetResponse(const wz::parental_control::web_site_control::BlockPageParameters* request,
                                  oxa::string8_t* page) noexcept override
        {
            return oxa::AtBoundarySilently(
                [&] { *page = ("game phishing: " + std::string(request->url.view())).c_str(); });
        }
    };

    oxa::result_t GetResponse(const wz::helpers::ProcessCulture* culture,
                              wz::arenix::IResponseProvider** provider) noexcept override
    {
        cultures.push_back(culture->culture);
        m_page.AddRef();
        *provider = &m_page;
        return oxa::result::Ok;
    }

    std::vector<std::uint32_t> cultures;

private:
    Page m_page;
};

class ArenixMonitor : public ::testing::Test
{
protected:
    ArenixMonitor()
    {
        auto& locator = m_core.locator;
        locator.Publish<app_core::IUrlNormalizationService>(&m_normalizer);
        locator.Publish<app_ctrl::IProcessMonitor>(m_processMonitor.Get());
        locator.Publish<app_ctrl::IProcessInfoProvider>(m_processInfo.Get());
        locator.Publish<app_ctrl::ICultureProvider>(m_cultures.Get());
        locator.Publish<wz::arenix::IResponseServiceProvider>(&m_pages);
        locator.Publish<blockers::content_blocker::IBrowserContentBlocker>(&m_browser);
        locator.Publish<wz::url_reputation::wcc::ICloudAnalyzerFactory>(&m_cloud);
        locator.Publish<wsc::IFilterFactoryProvider>(&m_provider);
        m_pipeline.PublishIn(locator);
        // The module's matcher factory stays in the locator to the end; all else is counted.
        locator.Publish<wz::services::url_processing::IUrlMatcherFactory>(
            oxa::CreateInstance<wz::services::url_processing::IUrlMatcherFactory,
                                wz::services::url_processing::UrlMatcherFactory>(&locator)
                .Get());
        m_objectsBefore = oxa::detail::ModuleObjectCount();
        m_monitor = oxa::CreateInstance<wz::arenix::IMonitor, wz::arenix::Monitor>(&locator);
        EXPECT_EQ(m_monitor->CreateSession(m_session.Receive()), oxa::result::Ok);
    }

    ~ArenixMonitor() override
    {
        m_session.Reset();
        m_monitor.Reset();
        m_provider.Clear();
        m_cloud.EndAll();
        m_pipeline.Clear();
        EXPECT_EQ(m_pipeline.RegistrationCount(), 0U);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_browser.References(), 1);
        EXPECT_EQ(m_pages.References(), 1);
    }

    const wsc::FilterServices& Services() const
    {
        return m_provider.responseSide.services;
    }

    // The response of `url` with its page blocker, as the response filter makes it.
    wsc::ResponseInfo Response(const std::string& url = GamePage) const
    {
        wsc::ResponseInfo response;
        response.url = url.c_str();
        response.processId = static_cast<std::int32_t>(BrowserPid);
        EXPECT_EQ(Services().contentBlockerFactory->CreateContentBlocker(response.url, BrowserPid,
                                                                         response.contentBlocker.Receive()),
                  oxa::result::Ok);
        return response;
    }

    oxa::objptr_t<wsc::IWebSiteControlFacadeSession> Session(const std::string& url = GamePage,
                                                             const char16_t* user = User)
    {
        oxa::objptr_t<wsc::IWebSiteControlFacadeSession> session;
        EXPECT_EQ(m_provider.responseSide.sessions->CreateSession(user, Response(url), session.Receive()),
                  oxa::result::Ok);
        return session;
    }

    static wsc::Verdict VerdictOf(wsc::IWebSiteControlFacadeSession& session)
    {
        wsc::Verdict verdict;
        EXPECT_EQ(session.GetVerdict(verdict), oxa::result::Ok);
        return verdict;
    }

    wz::host::ExchangeReport Connect(const std::string& serverName)
    {
        wz::host::ClientRequest request;
        request.url = "https://" + (serverName.empty() ? std::string("www.example.org") : serverName) + "/";
        request.processId = BrowserPid;
        request.tls = wz::host::TlsRequest{serverName, serverName};
        return m_pipeline.Run(request, {}, wz::host::ServerResponse{}, {"page"});
    }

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

    const std::shared_ptr<const wz::host::ProcessTable> m_processes =
        std::make_shared<const wz::host::ProcessTable>(wz::test::OneBrowser(BrowserPid, BrowserUniqueId));
    wz::host::UrlNormalizationService m_normalizer;
    const oxa::objptr_t<app_ctrl::IProcessMonitor> m_processMonitor = wz::host::CreateProcessMonitor(m_processes);
    const oxa::objptr_t<app_ctrl::IProcessInfoProvider> m_processInfo =
        wz::host::CreateProcessInfoProvider(m_processes);
    const oxa::objptr_t<app_ctrl::ICultureProvider> m_cultures = wz::host::CreateCultureProvider({});
    FakePages m_pages;
    FakeBrowserContentBlocker m_browser;
    blockers::ScriptedCloud m_cloud;
    blockers::FakeFilterFactoryProvider m_provider;
    wz::host::CoreServices m_core;
    wz::host::HttpPipeline m_pipeline{&m_core.locator, {}};
    std::int32_t m_objectsBefore = 0;
    oxa::objptr_t<wz::arenix::IMonitor> m_monitor;
    oxa::objptr_t<wz::arenix::IMonitorSession> m_session;
};

TEST_F(ArenixMonitor, RegistersFiltersWithABlockPageAndTheBrowsersBlockerUntilTheSessionGoes)
{
    for (const auto* side : {&m_provider.requestSide, &m_provider.responseSide}) {
        EXPECT_EQ(side->options.skipTrustedUrl, 1U);
        EXPECT_EQ(side->options.useContentBlocker, 1U);
        EXPECT_TRUE(side->services.verdictFeedback);
        EXPECT_TRUE(side->services.responseProvider);
        EXPECT_TRUE(side->services.urlFilterRegistry);
        EXPECT_FALSE(side->services.sessionFilterHost);
        EXPECT_TRUE(side->services.contentBlockerFactory);
    }
    ASSERT_TRUE(m_provider.requestSide.analyzer);
    const auto traces = TracesAt(oxa::trace_level::Info);
    ASSERT_GE(traces.size(), 5U);
    EXPECT_EQ(traces[0], "Monitor created");
    EXPECT_THAT(traces[1], wz::test::ContainsPattern("^Create session\\.\\.\\. begin, instance = 0x[0-9a-f]+$"));
    EXPECT_THAT(traces, Contains("Register filters... begin"));
    EXPECT_EQ(traces[traces.size() - 2], "Register filters... done");
    EXPECT_EQ(traces.back(), "Create session... done");

    wz::host::ClientRequest request;
    request.url = "http://www.example.org/";
    request.processId = BrowserPid;
    static_cast<void>(m_pipeline.Run(request, {}, wz::host::ServerResponse{}, {"page"}));
    EXPECT_EQ(m_provider.requestProbe.sessions.load(), 1U);
    EXPECT_EQ(m_provider.responseProbe.sessions.load(), 1U);

    m_session.Reset();
    EXPECT_EQ(m_pipeline.RegistrationCount(), 0U);
}

TEST_F(ArenixMonitor, TheRequestPassesAfterACloudOnlyLookup)
{
    wsc::RequestInfo request;
    request.url = GamePage;
    wsc::Verdict verdict;
    ASSERT_EQ(m_provider.requestSide.analyzer->Analyze(User, request, verdict), oxa::result::Ok);
    EXPECT_EQ(verdict.serviceVerdict.verdictReason, wsc::VerdictReason::WhiteList);
    EXPECT_TRUE(verdict.serviceVerdict.isFinal);
    ASSERT_EQ(m_cloud.Lookups().size(), 1U);
    EXPECT_EQ(m_cloud.Lookups()[0].mode, AnalyzerMode::CloudOnly);
}

struct DecisionCase
{
    const char* name;
    std::vector<std::uint32_t> categories;
    wsc::RecommendedAction action;
    std::vector<std::uint32_t> named;
};

void PrintTo(const DecisionCase& testCase, std::ostream* out)
{
    *out << testCase.name;
}

class ArenixDecisions : public ArenixMonitor, public ::testing::WithParamInterface<DecisionCase>
{};

// The first verdict after the answer is final; the answer is then used up.
TEST_P(ArenixDecisions, DecidesOnCategory130)
{
    auto session = Session();
    ASSERT_EQ(m_cloud.Lookups().size(), 1U);
    EXPECT_EQ(m_cloud.Lookups()[0].mode, AnalyzerMode::CacheAndCloud);
    EXPECT_EQ(m_cloud.Lookups()[0].url, GamePage);
    EXPECT_FALSE(VerdictOf(*session).serviceVerdict.isFinal);

    m_cloud.Answer(0, Answer(GetParam().categories));
    const wsc::Verdict verdict = VerdictOf(*session);
    EXPECT_EQ(verdict.serviceVerdict.recommendedAction, GetParam().action);
    EXPECT_EQ(verdict.serviceVerdict.verdictReason, wsc::VerdictReason::Categories);
    EXPECT_TRUE(verdict.serviceVerdict.isFinal);
    std::vector<std::uint32_t> named;
    for (const auto& category : verdict.serviceVerdict.categories) {
        EXPECT_EQ(category.reason, wsc::CategoryReason::Cloud);
        named.push_back(category.id);
    }
    EXPECT_EQ(named, GetParam().named);
    EXPECT_FALSE(VerdictOf(*session).serviceVerdict.isFinal);

    // A used answer never counts as late.
    session.Reset();
    EXPECT_TRUE(m_browser.BlockedPages().empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, ArenixDecisions,
                         ::testing::Values(DecisionCase{"GamePhishing", {130, 7}, wsc::RecommendedAction::Deny, {130}},
                                           DecisionCase{"OtherCategory", {7}, wsc::RecommendedAction::Allow, {}},
                                           DecisionCase{"NoCategories", {}, wsc::RecommendedAction::Allow, {}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The page has gone: the browser is asked once to take it away, when the notifier goes.
TEST_F(ArenixMonitor, ALateGamePhishingAnswerAsksTheBrowserOnce)
{
    auto session = Session();
    ASSERT_EQ(session->OnContentEnd(), oxa::result::Ok);
    EXPECT_FALSE(VerdictOf(*session).serviceVerdict.isFinal);
    m_browser.blockAnswer = static_cast<oxa::result_t>(0x80000221U);

    m_cloud.Answer(0, Answer({130}));
    EXPECT_TRUE(m_browser.BlockedPages().empty());
    session.Reset();

    EXPECT_THAT(m_browser.BlockedPages(), ElementsAre(FakeBrowserContentBlocker::Blocked{GamePage, BrowserPid, false}));
    const auto traces = TracesAt(oxa::trace_level::Info);
    EXPECT_THAT(traces, Contains("CloudResponseNotifier::OnDetectionMissed, url = http://arenix.example.com/login; "
                                 "pid = 4100"));
    EXPECT_THAT(traces, Contains("wz::arenix::CloudResponseNotifier::OnDetectionMissed, handle result = 0x80000221"));
}

TEST_F(ArenixMonitor, ALateAnswerOfAnotherCategoryAsksNothing)
{
    auto session = Session();
    m_cloud.Answer(0, Answer({7}));
    session.Reset();
    EXPECT_TRUE(m_browser.BlockedPages().empty());
}

TEST_F(ArenixMonitor, AFailedLookupIsTracedAndTheResponsePasses)
{
    auto session = Session();
    m_cloud.Fail(0, static_cast<oxa::result_t>(0x80000221U));
    EXPECT_FALSE(VerdictOf(*session).serviceVerdict.isFinal);
    EXPECT_THAT(TracesAt(oxa::trace_level::Warning),
                ElementsAre("Async request failed, result = 0x80000221, url = http://arenix.example.com/login"));
}

// The white list holds for every user; a reported URL stands for itself alone.
TEST_F(ArenixMonitor, AFalsePositiveOfAnyUserFreesTheUrlForAll)
{
    const std::string reported = "http://arenix.example.com/*";
    ASSERT_EQ(Services().verdictFeedback->OnFalsePositive(OtherUser, reported.c_str(), 0), oxa::result::Ok);
    EXPECT_THAT(TracesAt(oxa::trace_level::Info),
                Contains("Add to white list url = http://arenix.example.com/*, user = S-1-5-21-2002"));

    auto session = Session(reported, User);
    EXPECT_TRUE(m_cloud.Lookups().empty());
    for (int call = 0; call < 2; ++call) {
        const wsc::Verdict verdict = VerdictOf(*session);
        EXPECT_EQ(verdict.serviceVerdict.recommendedAction, wsc::RecommendedAction::Allow);
        EXPECT_EQ(verdict.serviceVerdict.verdictReason, wsc::VerdictReason::NoReason);
        EXPECT_TRUE(verdict.serviceVerdict.isFinal);
    }
    EXPECT_THAT(TracesAt(oxa::trace_level::Info),
                Contains("Url = http://arenix.example.com/* is whitelisted, allowed session is created"));

    // Another path of the site is still looked at.
    auto other = Session(GamePage, OtherUser);
    ASSERT_EQ(m_cloud.Lookups().size(), 1U);
    m_cloud.Answer(0, Answer({130}));
    EXPECT_EQ(VerdictOf(*other).serviceVerdict.recommendedAction, wsc::RecommendedAction::Deny);
}

TEST_F(ArenixMonitor, AResponseWithoutAContentBlockerOrUrlFailsACheck)
{
    wsc::ResponseInfo response;
    response.url = GamePage;
    oxa::objptr_t<wsc::IWebSiteControlFacadeSession> session;
    EXPECT_EQ(m_provider.responseSide.sessions->CreateSession(User, response, session.Receive()),
              oxa::result::UnknownException);
    EXPECT_EQ(m_provider.responseSide.sessions->CreateSession(User, Response(""), session.Receive()),
              oxa::result::UnknownException);
    EXPECT_FALSE(session);
    EXPECT_TRUE(m_cloud.Lookups().empty());
}

TEST_F(ArenixMonitor, ThePageComesFromTheProtectionsPageServiceForTheClientsCulture)
{
    wz::parental_control::web_site_control::BlockPageParameters parameters;
    parameters.url = GamePage;
    parameters.verdictReason = wsc::VerdictReason::Categories;
    parameters.processId = BrowserPid;
    oxa::string8_t page;
    ASSERT_EQ(Services().responseProvider->GetResponse(&parameters, &page), oxa::result::Ok);
    EXPECT_EQ(std::string(page.view()), "game phishing: http://arenix.example.com/login");
    EXPECT_EQ(m_pages.cultures.size(), 1U);
}

TEST_F(ArenixMonitor, APageTakesTheCultureServicesWhenItIsMade)
{
    m_core.locator.Fail(app_ctrl::ICultureProvider::Iid, static_cast<oxa::result_t>(0x8000004CU));
    wz::parental_control::web_site_control::BlockPageParameters parameters;
    parameters.url = GamePage;
    parameters.processId = BrowserPid;
    oxa::string8_t page;

    EXPECT_LT(Services().responseProvider->GetResponse(&parameters, &page), 0);
    EXPECT_TRUE(m_pages.cultures.empty());
}

TEST_F(ArenixMonitor, EveryConnectionIsDecoded)
{
    for (const char* server : {"arenix.example.com", "www.example.org", ""}) {
        EXPECT_EQ(Connect(server).tls, wz::host::TlsDecision::Decode) << server;
    }
    EXPECT_THAT(TracesAt(oxa::trace_level::Info), Contains("AlwaysDecodingSslFilter created"));
    EXPECT_TRUE(m_cloud.CacheQuestions().empty());
}

} // namespace
