// The anti-phishing monitor as the host uses it: a monitor from the class table, its settings, the
// registration that a session makes and undoes, the TLS filter factory, and whole exchanges through
// the filters that a session registered.
#include "../http/filters_test_host.h"
#include "facade_desktop/anti_phishing/monitor/monitor.h"
#include "host/service_locator.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "tests/support/recording_pipeline.h"
#include "wz/http_transformer/transformer_factories.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wz::tests::anti_phishing_filters {
namespace {

namespace ssl = traffic_processing::protocollers::ssl;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using wz::anti_phishing::IAntiPhishingMonitorConstruct;
using wz::anti_phishing::IMonitor;
using wz::anti_phishing::IMonitorSession;
using wz::anti_phishing::MonitorSessionParameters;
using wz::anti_phishing::MonitorSessionSettings;
using wz::anti_phishing::MonitorSettings;

// Starts sessions of the monitor and checks them from two sides. The plain fixture runs whole
// exchanges through the test host's pipeline and looks at the page the client gets, the approver's
// questions and the sink's events. The registration fixture swaps in a recording pipeline and
// looks at what a session registers and takes back. In both, a monitor is made from its class
// object, may be given settings, and then starts a session that binds the filters until it is
// released. The session therefore goes first, then the monitor, then the services under them.
constexpr Verdict DatabasePhishing{1, DetectSource::Database};
constexpr std::uint32_t TlsFilterId = 0x55CD1BA1;

class MonitorTest : public FiltersHost
{
protected:
    ~MonitorTest() override
    {
        // Members outlive the destructor's body, so without these resets the session and the
        // monitor would still hold the host's objects when ReleaseAll runs. The session goes
        // first, since its release takes its filters out of the pipeline.
        m_session.Reset();
        m_monitor.Reset();
        ReleaseAll();
    }

    // A monitor of the class table over `locator` (the host's when null).
    oxa::objptr_t<IMonitor> MakeMonitor(oxa::IServiceLocator* locator = nullptr)
    {
        locator = locator != nullptr ? locator : &core.locator;
        oxa::objptr_t<oxa::IObjectFactory> factory;
        // EXPECT rather than ASSERT, because a fatal check can stand only in a function that
        // returns void.
        EXPECT_EQ(oxa::GetClassObjectFactory<wz::anti_phishing::Monitor>(locator, factory.Receive()), oxa::result::Ok);
        return oxa::CreateInstance<IMonitor>(factory.Get(), locator);
    }

    // Settings come through a second interface of the same object, apart from its creation. Tests
    // that skip this step show that a monitor starts sessions without it.
    static oxa::result_t Construct(IMonitor& monitor, const MonitorSettings* settings)
    {
        return oxa::query_interface_cast<IAntiPhishingMonitorConstruct>(&monitor)->Construct(settings);
    }

    // A session with the host's approver and sink and the given block pages (may be null).
    oxa::result_t Start(IMonitor& monitor, std::uint8_t useHeuristicAnalyzer = 1,
                        wz::anti_phishing::IResponseProvider* pages = nullptr)
    {
        // Both structures live only until this call returns; the approver, the sink and the pages
        // behind the pointers belong to the fixture and outlive the session.
        const MonitorSessionParameters parameters{&hostApprover, &sink, pages};
        const MonitorSessionSettings settings{useHeuristicAnalyzer};
        return monitor.CreateSession(&parameters, &settings, m_session.Receive());
    }

    // The fatal checks end this helper alone, not the test that called it; a failed start then
    // shows again in the test's own expectations.
    void StartWithPages(const MonitorSettings& settings = {})
    {
        m_monitor = MakeMonitor();
        ASSERT_EQ(Construct(*m_monitor, &settings), oxa::result::Ok);
        ASSERT_EQ(Start(*m_monitor, 1, &blockPages), oxa::result::Ok);
    }

    static Exchange Phishing()
    {
        Exchange exchange;
        exchange.url = PhishingUrl;
        return exchange;
    }

    oxa::objptr_t<IMonitor> m_monitor;
    oxa::objptr_t<IMonitorSession> m_session;
};

// Puts a recording pipeline in front of the host's, so that a test can read the registration
// itself. No exchange runs here.
class RegistrationTest : public MonitorTest
{
protected:
    RegistrationTest()
    {
        m_locator.Publish<pipeline::IHttpPipelineService>(&m_pipeline);
    }
    ~RegistrationTest() override
    {
        // Repeats the base's resets on purpose: the pipeline and the locator of this class are
        // destroyed before the base destructor runs, and a session released only there would
        // unregister from a pipeline that is gone.
        m_session.Reset();
        m_monitor.Reset();
        // A count above 1 means that the session or the monitor kept a reference after its
        // release.
        EXPECT_EQ(m_pipeline.References(), 1) << "only the locator holds it";
    }

    // Makes the monitor over the fixture's own locator and starts a session that stays in
    // m_session. The list is returned as a copy, which lasts no longer than the test's body and so
    // is gone before the destructor counts references.
    std::vector<wz::test::Registration> RegistrationsOf(const MonitorSettings& settings)
    {
        m_monitor = MakeMonitor(&m_locator);
        EXPECT_EQ(Construct(*m_monitor, &settings), oxa::result::Ok);
        EXPECT_EQ(Start(*m_monitor), oxa::result::Ok);
        return m_pipeline.registrar.registered;
    }

    // Declared before the locator, so that it is destroyed after it: the locator holds a reference
    // to it up to its own end.
    wz::test::RecordingPipeline m_pipeline;
    // Serves the recording pipeline, and the host's services through the host's locator.
    host::ServiceLocator m_locator{&core.locator};
};

TEST_F(RegistrationTest, RegistersBothSidesWithoutTlsByDefault)
{
    const auto registrations = RegistrationsOf({});

    ASSERT_THAT(registrations, SizeIs(1));
    const wz::test::Registration& registered = registrations.front();
    EXPECT_EQ(registered.request.filterId, RequestFilterId);
    EXPECT_EQ(registered.request.mode, 1U);
    EXPECT_EQ(registered.request.order, 1U);
    EXPECT_THAT(registered.request.transformerClassIds, IsEmpty());
    EXPECT_EQ(registered.response.filterId, ResponseFilterId);
    EXPECT_EQ(registered.response.mode, 2U);
    EXPECT_EQ(registered.response.order, 1U);
    // Only the response side asks for a transformer, as only it has a body to bring to UTF-8; the
    // request's list above is empty.
    EXPECT_THAT(registered.response.transformerClassIds,
                ElementsAre(wz::http_transformer::Utf8TransformerFactoryClassId));
    EXPECT_FALSE(registered.tls.present);
    EXPECT_FALSE(registered.tls.factory);
}

TEST_F(RegistrationTest, RegistersTheTlsFilterWhenTheSettingsSaySo)
{
    // Must come before the session starts: with TLS switched on and no filter published, the start
    // fails with NotFound.
    PublishTlsFilter();

    // The first value switches the TLS part on, 7 comes back as the value of the TLS registration,
    // and 5 as the order of both the request and the response side.
    const auto registrations = RegistrationsOf({1, 7, 5});

    ASSERT_THAT(registrations, SizeIs(1));
    const wz::test::Registration& registered = registrations.front();
    EXPECT_EQ(registered.request.order, 5U);
    EXPECT_EQ(registered.response.order, 5U);
    EXPECT_TRUE(registered.tls.present);
    EXPECT_EQ(registered.tls.filterId, TlsFilterId);
    EXPECT_EQ(registered.tls.value, 7U);
    ASSERT_TRUE(registered.tls.factory);

    // Every connection gets the host's one filter.
    oxa::objptr_t<ssl::IConnectionFilter> first;
    oxa::objptr_t<ssl::IConnectionFilter> second;
    EXPECT_EQ(registered.tls.factory->CreateFilter(nullptr, first.Receive()), oxa::result::Ok);
    EXPECT_EQ(registered.tls.factory->CreateFilter(nullptr, second.Receive()), oxa::result::Ok);
    EXPECT_EQ(first.Get(), &tlsFilter);
    EXPECT_EQ(second.Get(), &tlsFilter);
    // The factory needs an out-pointer that is there and still empty. A null one and one that
    // already holds a filter both end in UnknownException.
    EXPECT_EQ(registered.tls.factory->CreateFilter(nullptr, nullptr), oxa::result::UnknownException);
    ssl::IConnectionFilter* held = first.Get();
    EXPECT_EQ(registered.tls.factory->CreateFilter(nullptr, &held), oxa::result::UnknownException);
    EXPECT_EQ(held, first.Get()) << "a filter already there is left as it is";
}

TEST_F(RegistrationTest, ReleasingTheSessionRemovesTheRegistration)
{
    RegistrationsOf({});

    m_session.Reset();

    // One entry shows that the release took the registration back exactly once.
    EXPECT_THAT(m_pipeline.registrar.unregistered, ElementsAre(1U));
    EXPECT_THAT(m_pipeline.registrar.registered, IsEmpty());
}

TEST_F(RegistrationTest, FailsWithoutTheTlsFilterItWasToRegister)
{
    m_monitor = MakeMonitor(&m_locator);
    const MonitorSettings tls{1, 1, 1};
    ASSERT_EQ(Construct(*m_monitor, &tls), oxa::result::Ok);

    // The missing filter stops the start as a whole: the request and response sides are not
    // registered without it.
    EXPECT_EQ(Start(*m_monitor), oxa::result::NotFound);

    EXPECT_FALSE(m_session);
    EXPECT_THAT(m_pipeline.registrar.registered, IsEmpty());
}

TEST_F(RegistrationTest, RefusesMissingSettingsAndKeepsItsOwn)
{
    m_monitor = MakeMonitor(&m_locator);
    // An order of 9 differs from the default of 1, so the last check can tell kept settings from
    // reset ones.
    const MonitorSettings order{0, 1, 9};
    ASSERT_EQ(Construct(*m_monitor, &order), oxa::result::Ok);

    EXPECT_EQ(Construct(*m_monitor, nullptr), oxa::result::InvalidArgument);

    // The refusal is found by the text of the condition that failed. The check on its start covers
    // the level, 300, and the source path, and stops at the colon so that the rest of the position
    // may change.
    const auto refused = Traces("(antiPhishingMonitorSettings),(bool) failed: result = 0");
    ASSERT_THAT(refused, SizeIs(1));
    EXPECT_TRUE(refused.front().starts_with("300 facade_desktop/anti_phishing/monitor/monitor.cpp:"))
        << refused.front();
    ASSERT_EQ(Start(*m_monitor), oxa::result::Ok);
    ASSERT_THAT(m_pipeline.registrar.registered, SizeIs(1));
    EXPECT_EQ(m_pipeline.registrar.registered.front().request.order, 9U);
}

// Leaves out one thing per call: the place for the session, the parameters, the approver, the
// settings. Each gives UnknownException, unlike the InvalidArgument that Construct answers to
// null. The block pages are null throughout, and that alone is no reason to refuse, as other tests
// start without them.
TEST_F(MonitorTest, RefusesASessionWithoutWhatItNeeds)
{
    m_monitor = MakeMonitor();
    const MonitorSessionParameters parameters{&hostApprover, &sink, nullptr};
    const MonitorSessionParameters noApprover{nullptr, &sink, nullptr};
    const MonitorSessionSettings settings{1};

    EXPECT_EQ(m_monitor->CreateSession(&parameters, &settings, nullptr), oxa::result::UnknownException);
    EXPECT_EQ(m_monitor->CreateSession(nullptr, &settings, m_session.Receive()), oxa::result::UnknownException);
    EXPECT_EQ(m_monitor->CreateSession(&noApprover, &settings, m_session.Receive()), oxa::result::UnknownException);
    EXPECT_EQ(m_monitor->CreateSession(&parameters, nullptr, m_session.Receive()), oxa::result::UnknownException);

    EXPECT_FALSE(m_session);
    EXPECT_EQ(pipeline.RegistrationCount(), 0U);
}

TEST_F(MonitorTest, AFailedRegistrationLeavesNoSession)
{
    m_monitor = MakeMonitor();
    pipeline.Fail(host::HostCall::Register, HostFailure);

    // The pipeline's own code reaches the caller unchanged. The trace of a started session is
    // written only after the registration has succeeded, hence none below.
    EXPECT_EQ(Start(*m_monitor), HostFailure);

    EXPECT_FALSE(m_session);
    EXPECT_EQ(pipeline.RegistrationCount(), 0U);
    EXPECT_THAT(Traces("Monitoring started"), IsEmpty());
}

TEST_F(MonitorTest, GivesBothFactoriesTheSessionsSettings)
{
    m_monitor = MakeMonitor();
    for (const std::uint8_t useHeuristicAnalyzer : {std::uint8_t{0}, std::uint8_t{1}}) {
        ASSERT_EQ(Start(*m_monitor, useHeuristicAnalyzer), oxa::result::Ok);
        Run();
        // Released within the loop, so that the second exchange meets only the second session's
        // filters; the count at the end would otherwise not be 0.
        m_session.Reset();
    }

    const auto plain = analyzers.Requests();
    ASSERT_THAT(plain, SizeIs(2));
    // Without heuristics the analyzer is asked for mode 2, with them for mode 3. The one monitor
    // serves both passes, so the value must come from the session's settings and not from the
    // monitor.
    EXPECT_TRUE(plain[0].ends_with("mode 2 statistics 1 cloud 0")) << plain[0];
    EXPECT_TRUE(plain[1].ends_with("mode 3 statistics 1 cloud 0")) << plain[1];
    const auto opened = sessions.Requests();
    ASSERT_THAT(opened, SizeIs(2));
    EXPECT_TRUE(opened[0].find(" level 3 ") != std::string::npos) << opened[0];
    EXPECT_TRUE(opened[1].ends_with("mode 3 statistics 1 cloud 0")) << opened[1];
    EXPECT_THAT(
        Traces("Monitoring st"),
        ElementsAre("700 Monitoring starting. SessionSettings: { useHeuristicAnalyzer: 0}", "700 Monitoring started",
                    "700 Monitoring starting. SessionSettings: { useHeuristicAnalyzer: 1}", "700 Monitoring started"));
    EXPECT_EQ(pipeline.RegistrationCount(), 0U) << "each released session took its filters along";
}

TEST_F(MonitorTest, BlocksAPhishingPageWithTheHostsApprovalAndTellsTheSink)
{
    // Set before the exchange runs, as the verdict is looked up while the request passes.
    verdicts.Set(PhishingUrl, DatabasePhishing);
    StartWithPages();

    const host::ExchangeReport report = Run(Phishing());

    EXPECT_EQ(report.client.message.body, BlockPage(PhishingUrl, DetectSource::Database, "Database"));
    EXPECT_THAT(hostApprover.Questions(),
                ElementsAre(std::string(PhishingUrl) + " " + std::to_string(BrowserUniqueId) + " source 1"));
    // The approver is asked once and the sink then hears of one approved block. The database
    // verdict shows as source 1 in both texts.
    EXPECT_THAT(sink.Events(), ElementsAre(std::string("approved ") + PhishingUrl + " " +
                                           std::to_string(BrowserUniqueId) + " source 1 target "));
}

TEST_F(MonitorTest, TheResponseSideTakesOverWhatTheRequestSideCouldNotBlock)
{
    verdicts.Set(PhishingUrl, DatabasePhishing);
    // Takes away the request side's way to answer with a page, so the verdict it has already found
    // and had approved must travel on to the response side.
    pipeline.Fail(host::HostCall::SetResponse, HostFailure);
    StartWithPages();

    const host::ExchangeReport report = Run(Phishing());

    EXPECT_EQ(report.decision, (host::Decision{host::Side::Response, host::DecisionKind::Replace, ResponseFilterId}));
    EXPECT_EQ(report.client.message.body, BlockPage(PhishingUrl, DetectSource::Database, "Database"));
    EXPECT_THAT(hostApprover.Questions(), SizeIs(1)) << "the response side asks no approval again";
    // No calls at all: with the verdict known, the body is not given to the engine.
    EXPECT_THAT(sessions.Calls(), IsEmpty());
}

TEST_F(MonitorTest, ARefusedPageIsWhiteListedAndPassesAfterwards)
{
    verdicts.Set(PhishingUrl, DatabasePhishing);
    // The host's no lets the page through and puts its URL on the white list. The second exchange
    // finds it there, which is why one question is asked for two runs while the sink gets the same
    // final event twice.
    hostApprover.Answer(false);
    StartWithPages();

    const host::ExchangeReport refused = Run(Phishing());
    const host::ExchangeReport again = Run(Phishing());

    EXPECT_EQ(refused.client.message.body, ServerPage);
    EXPECT_EQ(again.client.message.body, ServerPage);
    EXPECT_THAT(hostApprover.Questions(), SizeIs(1));
    const std::string final =
        std::string("final ") + PhishingUrl + " " + std::to_string(BrowserUniqueId) + " detected 1 source 1 target ";
    EXPECT_THAT(sink.Events(), ElementsAre(final, final));
}

TEST_F(MonitorTest, MakesThePageWithTheModulesBlockPagesWhenTheHostGivesNone)
{
    verdicts.Set(PhishingUrl, DatabasePhishing);
    m_monitor = MakeMonitor();
    // Null pages make the monitor fetch the module's own from the host's block page service, which
    // is asked for one culture. The page must equal the one that the host's provider would give.
    ASSERT_EQ(Start(*m_monitor, 1, nullptr), oxa::result::Ok);

    const host::ExchangeReport report = Run(Phishing());

    EXPECT_EQ(report.client.message.body, BlockPage(PhishingUrl, DetectSource::Database, "Database"));
    EXPECT_THAT(blockPageService.Cultures(), SizeIs(1));
}

// The engine reads UTF-8 alone: the registration's transformer comes before the filter.
TEST_F(MonitorTest, TheSessionGetsTheBodyInUtf8)
{
    StartWithPages();
    Exchange exchange;
    exchange.contentType = "text/html; charset=windows-1251";
    // In windows-1251 these bytes are two Cyrillic letters, U+041F and U+0440. In UTF-8 they take
    // two bytes each, D0 9F and D1 80, which is what the engine must be given below.
    exchange.body = {"\xCF\xF0"};

    Run(exchange);

    EXPECT_THAT(sessions.Calls(), ElementsAre("data \xD0\x9F\xD1\x80", "end"));
}

TEST_F(MonitorTest, DecodesTheTlsOfASuspectedDomain)
{
    PublishTlsFilter();
    StartWithPages({1, 1, 1});
    host::ClientRequest request = RequestOf(Phishing());
    request.tls = host::TlsRequest{"phishing.example.com", "phishing.example.com"};

    // Beginning the exchange is enough: the TLS decision is in the report before the server has
    // answered.
    const auto exchange = pipeline.Begin(request);

    EXPECT_EQ(exchange->Report().tls, host::TlsDecision::Decode);
    EXPECT_THAT(tlsFilter.Hellos(), Contains("phishing.example.com"));
}

// The request filter factory registers it on its own for as long as it lives.
TEST_F(MonitorTest, TheTlsFilterDecidesEvenWhenTheSessionBindsNone)
{
    PublishTlsFilter();
    // The leading 0 keeps TLS out of the session's own registration, yet the connection is still
    // decoded.
    StartWithPages({0, 1, 1});
    host::ClientRequest request = RequestOf(Phishing());
    request.tls = host::TlsRequest{"phishing.example.com", "phishing.example.com"};

    EXPECT_EQ(pipeline.Begin(request)->Report().tls, host::TlsDecision::Decode);
    // Releasing the session lets go of the request filter factory and, with it, of the TLS filter
    // it registered; the same request then passes undecoded.
    m_session.Reset();
    EXPECT_EQ(pipeline.Begin(request)->Report().tls, host::TlsDecision::Pass);
}

} // namespace
} // namespace wz::tests::anti_phishing_filters
