// The anti-phishing request filter factory and its filters inside the stand-in pipeline: which
// exchanges it leaves alone, what it asks the facade, what it leaves for the response side, the
// block page of an approved detection and what happens when the page or the block cannot be had,
// its settings, and the TLS filter it keeps registered.
#include "../filters_test_host.h"
#include "facade_desktop/anti_phishing/http/approval/verdict_approver_facade_adapter.h"
#include "facade_desktop/anti_phishing/http/common/session_context.h"
#include "facade_desktop/anti_phishing/http/request_filter/request_filter_factory.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "tests/support/trace_cursor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace wz::tests::anti_phishing_filters {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using wz::anti_phishing::http::RequestFilterFactory;

// Runs browser requests through the pipeline with the request filter factory on one side and
// ContextReader on the other. A test sets the verdict for a URL and any failures, registers the
// factory, by class ID or with a monitor's dependencies, and calls Run. The factory has the URL
// analyzed and a detection approved; it then answers with the block page, blocks, or leaves a
// session context that ContextReader writes down as text. Tests compare that text with the
// exchange report, the probe's answers, the sink's events and the traces.
constexpr Verdict DatabasePhishing{1, DetectSource::Database};
constexpr Verdict CloudClean{0, DetectSource::Cloud};
constexpr std::uint32_t ApprovalMessageClass = 0x14E3BF80;

// The order is detected, source, approved, target, silent. An empty target leaves two spaces in a
// row: a clean cloud verdict reads "0 3 1  0".
std::string Text(const AnalysisResult& result)
{
    return std::to_string(result.phishingDetected) + " " + std::to_string(Number(result.detectSource)) + " " +
           std::to_string(result.isApproved) + " " + Narrow(result.attackTargetUrl) + " " +
           std::to_string(result.isSilentVerdict);
}

// The response side of the registration: what the request side left, and nothing more.
class ContextReader final : public host::HostObject<pipeline::IResponseFilterFactory>
{
public:
    // Every path ignores the session, so the reader never changes a response and the server's page
    // reaches the client as it is. It leaves one text per session.
    oxa::result_t CreateFilter(pipeline::IResponseFilterSession* session,
                               pipeline::IFilter** /*filter*/) noexcept override
    {
        oxa::objptr_t<oxa::IObject> context;
        if (oxa::Failed(session->GetContext(context.Receive()))) {
            // After a failed call the pointer is given up without a release, as no reference was
            // handed over.
            context.Detach();
            m_contexts.Add("none");
            return pipeline::SessionIgnored;
        }
        oxa::objptr_t<wz::anti_phishing::ISessionContext> kept;
        if (oxa::Failed(context->QueryInterface(wz::anti_phishing::ISessionContext::Iid, kept.ReceiveObject()))) {
            // The same rule as above, for a context that is not of the expected interface.
            kept.Detach();
            m_contexts.Add("not a session context");
            return pipeline::SessionIgnored;
        }
        AnalysisResult result;
        m_contexts.Add(oxa::Succeeded(kept->GetAnalysisResult(&result)) ? Text(result) : "unreadable");
        return pipeline::SessionIgnored;
    }

    std::vector<std::string> Contexts() const
    {
        return m_contexts.All();
    }

private:
    Kept<std::string> m_contexts;
};

class RequestFilterTest : public FiltersHost
{
protected:
    ~RequestFilterTest() override
    {
        // The reader is destroyed before the base class's destructor runs, so the pipeline must
        // let go of it here, ahead of the check.
        ReleaseAll();
        EXPECT_EQ(m_contextReader.References(), 0);
    }

    // Goes through the class's object factory, as a host would, and so gets a filter factory with
    // its built-in settings and no monitor dependencies.
    static oxa::objptr_t<pipeline::IRequestFilterFactory> ByClassId(oxa::IServiceLocator* locator)
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(oxa::GetClassObjectFactory<RequestFilterFactory>(locator, factory.Receive()), oxa::result::Ok);
        return oxa::CreateInstance<pipeline::IRequestFilterFactory>(factory.Get(), locator);
    }

    // As the class table makes it, the host creating it directly.
    void RegisterByClassId()
    {
        Register(ByClassId(&core.locator), oxa::objptr_t<pipeline::IResponseFilterFactory>(&m_contextReader));
    }

    // As a monitor session makes it, with the host's approver, sink and pages.
    void RegisterForMonitor()
    {
        Register(wz::anti_phishing::http::CreateRequestFilterFactory(&core.locator, Dependencies()),
                 oxa::objptr_t<pipeline::IResponseFilterFactory>(&m_contextReader));
    }

    // The pages and the sink are members of the fixture, handed over as counted pointers, so the
    // factory must be gone before they are. The approver is an adapter that puts the question to
    // hostApprover, with the client's process taken from the monitor.
    wz::anti_phishing::http::FilterFactoryDependencies Dependencies()
    {
        return {
            oxa::objptr_t<wz::anti_phishing::IResponseProvider>(&blockPages),
            oxa::objptr_t<wz::anti_phishing::IHttpFilterEventsSink>(&sink),
            wz::anti_phishing::CreateVerdictApproverFacadeAdapter(&core.locator, &hostApprover, processMonitor.Get())};
    }

    // Other fields keep their defaults. An Exchange that is not changed asks for CleanUrl instead.
    static Exchange Phishing()
    {
        Exchange exchange;
        exchange.url = PhishingUrl;
        return exchange;
    }

    ContextReader m_contextReader;
};

struct AdmissionCase
{
    const char* method;
    std::uint32_t flags;
    // The test derives all its expectations from this one value.
    oxa::result_t answer;
    friend void PrintTo(const AdmissionCase& admission, std::ostream* stream)
    {
        *stream << admission.method << " flags " << admission.flags;
    }
};

// Each row runs in a fresh fixture, so the counts of requests and traces start from zero.
class Admission : public RequestFilterTest, public ::testing::WithParamInterface<AdmissionCase>
{};

TEST_P(Admission, LeavesAloneAMethodItDoesNotLookAtAndAUrlTheHostTrusts)
{
    const AdmissionCase& admission = GetParam();
    RegisterByClassId();
    Exchange exchange;
    exchange.method = admission.method;
    exchange.flags = admission.flags;

    Run(exchange);

    EXPECT_THAT(requestProbe.Answers(), ElementsAre(admission.answer));
    // An ignored session must show no analysis and one trace; an accepted one shows the reverse.
    // Checking both keeps a filter from analyzing a URL first and ignoring it afterwards.
    const bool ignored = admission.answer == pipeline::SessionIgnored;
    EXPECT_THAT(analyzers.Requests(), SizeIs(ignored ? 0 : 1));
    EXPECT_THAT(Traces("Ignore session"), SizeIs(ignored ? 1 : 0));
}

// The "get" row shows that case does not matter. The last row uses a method that is otherwise
// accepted, so the trusted flag alone makes the difference.
INSTANTIATE_TEST_SUITE_P(RequestFilter, Admission,
                         ::testing::Values(AdmissionCase{"GET", 0, pipeline::FilterCreated},
                                           AdmissionCase{"get", 0, pipeline::FilterCreated},
                                           AdmissionCase{"PATCH", 0, pipeline::FilterCreated},
                                           AdmissionCase{"HEAD", 0, pipeline::SessionIgnored},
                                           AdmissionCase{"OPTIONS", 0, pipeline::SessionIgnored},
                                           AdmissionCase{"GET", pipeline::SessionUrlTrusted,
                                                         pipeline::SessionIgnored}));

TEST_F(RequestFilterTest, LeavesACleanVerdictForTheResponseSideAndLetsTheRequestGoOn)
{
    verdicts.Set(CleanUrl, CloudClean);
    RegisterByClassId();

    const host::ExchangeReport report = Run();

    // No decision means that the filter neither answered nor blocked, and the request went on to
    // the server.
    EXPECT_FALSE(report.decision);
    EXPECT_EQ(report.client.message.body, ServerPage);
    // Read in the order of Text: not detected, source 3 for the cloud, approved 1, no target, not
    // silent. A clean verdict thus counts as approved.
    EXPECT_THAT(m_contextReader.Contexts(), ElementsAre("0 3 1  0"));
    // The mode, statistics and cloud values are those of a factory whose settings nobody changed.
    EXPECT_THAT(analyzers.Requests(), ElementsAre(std::string("referer ") + RefererUrl + " host " + ServerAddressText +
                                                  " kind 1 pid 4100 mode 2 statistics 1 cloud 0"));
    EXPECT_THAT(Traces("URL being analyzed"), ElementsAre(std::string("700 URL being analyzed: ") + CleanUrl));
    EXPECT_THAT(Traces("Analysis result"),
                ElementsAre("700  Analysis result: phishingDetected: 0, detectSource: Cloud, isApproved: 1, "
                            "attackTargetUrl: , isSilentVerdict: 0, verdict: {clear}"));
    const auto prefixes = PrefixesOf("URL being analyzed");
    ASSERT_THAT(prefixes, SizeIs(1));
    EXPECT_TRUE(prefixes.front().starts_with("RequestFilter: ")) << prefixes.front();
}

TEST_F(RequestFilterTest, AnswersAnApprovedDetectionWithTheBlockPageInsteadOfAskingTheServer)
{
    verdicts.Set(PhishingUrl, DatabasePhishing);
    // A filter that stored a context for the response side would fail.
    pipeline.Fail(host::HostCall::SetContext, HostFailure);
    RegisterByClassId();

    const host::ExchangeReport report = Run(Phishing());

    EXPECT_EQ(report.decision, (host::Decision{host::Side::Request, host::DecisionKind::Answer, RequestFilterId}));
    // The block page took the place of the request, so the server was never asked.
    EXPECT_FALSE(report.server.headerArrived);
    EXPECT_EQ(report.client.message.body, BlockPage(PhishingUrl, DetectSource::Database, "Database"));
    // SetContext is set to fail, and a filter that called it would have answered HostFailure.
    // FilterCreated therefore shows that the call was not made.
    EXPECT_THAT(requestProbe.Answers(), ElementsAre(pipeline::FilterCreated)) << "no context is stored";
    // The legacy approver asked the host's older framework; the page is of the client's culture.
    const auto sent = drovan.Sent();
    // Must stop the test here when there is no message, because front() below needs one.
    ASSERT_THAT(sent, SizeIs(1));
    EXPECT_EQ(sent.front().messageClass, ApprovalMessageClass);
    EXPECT_THAT(blockPageService.Cultures(), SizeIs(1));
    EXPECT_THAT(blockPageService.pages.Asked(), ElementsAre(std::string("1 1 ") + PhishingUrl + " pid 4100"));
    EXPECT_THAT(Traces("notification html"), ElementsAre("700 response content is replaced with notification html"));
}

TEST_F(RequestFilterTest, ThePagesLinkOpensTheUrlAnyway)
{
    verdicts.Set(PhishingUrl, DatabasePhishing, "bank.example.net");
    RegisterForMonitor();
    // The first visit is blocked; it is needed only for the link that its page carries.
    Run(Phishing());
    const auto links = blockPages.Links();
    ASSERT_THAT(links, SizeIs(1));
    ASSERT_FALSE(links.front().empty());

    Exchange link;
    link.url = links.front();
    // Following the link puts the URL on the white list, with the verdict's source and target.
    EXPECT_EQ(Run(link).link, oxa::result::Ok);
    // The analyzer still calls the URL phishing, so only the list can explain why this visit gets
    // through.
    const host::ExchangeReport report = Run(Phishing());

    EXPECT_THAT(whiteList.Listed(), ElementsAre(std::string(PhishingUrl) + " 1 bank.example.net"));
    EXPECT_FALSE(report.decision);
    EXPECT_EQ(report.client.message.body, ServerPage);
    // The detection is still passed on, but with approved at 0: "1 1 0" is detected, database, not
    // approved.
    EXPECT_THAT(m_contextReader.Contexts(), ElementsAre("1 1 0 bank.example.net 0"));
    EXPECT_THAT(hostApprover.Questions(), SizeIs(1)) << "the listed URL is not asked about again";
}

TEST_F(RequestFilterTest, ReportsABlockedDetectionToTheSink)
{
    verdicts.Set(PhishingUrl, DatabasePhishing, "bank.example.net");
    RegisterForMonitor();

    const host::ExchangeReport report = Run(Phishing());

    EXPECT_EQ(report.client.message.body, BlockPage(PhishingUrl, DetectSource::Database, "Database"));
    // Shows that the approver is asked with the client's unique ID, not with its process ID.
    EXPECT_THAT(hostApprover.Questions(),
                ElementsAre(std::string(PhishingUrl) + " " + std::to_string(BrowserUniqueId) + " source 1"));
    // The sink hears of the block with the attack target, which the question to the approver does
    // not show.
    EXPECT_THAT(sink.Events(), ElementsAre(std::string("approved ") + PhishingUrl + " " +
                                           std::to_string(BrowserUniqueId) + " source 1 target bank.example.net"));
    EXPECT_THAT(blockPageService.Cultures(), IsEmpty()) << "the monitor's provider makes the page";
}

TEST_F(RequestFilterTest, LeavesARefusedDetectionForTheResponseSideAndWhiteListsIt)
{
    verdicts.Set(PhishingUrl, DatabasePhishing);
    // The user declines the block. The verdict stays a detection and only its approval changes.
    hostApprover.Answer(false);
    RegisterForMonitor();

    const host::ExchangeReport report = Run(Phishing());

    EXPECT_FALSE(report.decision);
    EXPECT_EQ(report.client.message.body, ServerPage);
    EXPECT_THAT(m_contextReader.Contexts(), ElementsAre("1 1 0  0"));
    // The trailing space comes from the empty target; the 1 is the database as source.
    EXPECT_THAT(whiteList.Listed(), ElementsAre(std::string(PhishingUrl) + " 1 "));
    // No page is even asked for, so the refusal is settled before the provider comes into play.
    EXPECT_THAT(blockPages.Asked(), IsEmpty());
    EXPECT_THAT(sink.Events(), IsEmpty()) << "the response side reports it";
}

// Two ways to end up without a page: the provider fails, or the detection has no source that a
// page could name. The trace tells them apart by its code.
struct NoPageCase
{
    const char* name;
    Verdict verdict;
    // False in the second row, where the provider works and the page still cannot be made.
    bool pageFails;
    const char* trace;
    friend void PrintTo(const NoPageCase& noPage, std::ostream* stream)
    {
        *stream << noPage.name;
    }
};

class NoPage : public RequestFilterTest, public ::testing::WithParamInterface<NoPageCase>
{};

TEST_P(NoPage, BlocksThroughTheController)
{
    const NoPageCase& noPage = GetParam();
    verdicts.Set(PhishingUrl, noPage.verdict);
    if (noPage.pageFails) {
        blockPages.Fail(HostFailure);
    }
    RegisterForMonitor();

    const host::ExchangeReport report = Run(Phishing());

    // The fallback is a Block instead of an Answer, and the client's connection is cut.
    EXPECT_EQ(report.decision, (host::Decision{host::Side::Request, host::DecisionKind::Block, RequestFilterId}));
    EXPECT_TRUE(report.client.cut);
    EXPECT_THAT(Traces("result="), ElementsAre(noPage.trace));
    EXPECT_THAT(Traces("block signal"), ElementsAre("700 block signal has been sent to session controller"));
    // The sink hears of an approved detection here too: what counts is that the exchange was
    // blocked, not that a page was shown.
    EXPECT_THAT(sink.Events(),
                ElementsAre(std::string("approved ") + PhishingUrl + " " + std::to_string(BrowserUniqueId) +
                            " source " + std::to_string(Number(noPage.verdict.source)) + " target "));
}

INSTANTIATE_TEST_SUITE_P(RequestFilter, NoPage,
                         ::testing::Values(NoPageCase{"PageRefused", DatabasePhishing, true,
                                                      "300 failed to create response message, result=0x80000221"},
                                           // No marker names a detection without a source.
                                           NoPageCase{"DetectionWithoutASource", Verdict{1, DetectSource::None}, false,
                                                      "300 failed to create response message, result=0x80000072"}),
                         [](const auto& test) { return std::string(test.param.name); });

// The factory in a locator of its own, whose process monitor knows no client.
class ClientUnknownToTheMonitor : public RequestFilterTest
{
protected:
    // The fixture publishes its monitor before a test makes the factory, so the factory finds this
    // one instead of the core locator's.
    ClientUnknownToTheMonitor()
    {
        m_locator.Publish<app_ctrl::IProcessMonitor>(&m_monitor);
    }
    ~ClientUnknownToTheMonitor() override
    {
        // The monitor and the locator are destroyed before the base class's destructor runs, so
        // releasing the factory there would come too late.
        ReleaseAll();
    }

    ForgetfulProcessMonitor m_monitor{*processMonitor, 0};
    // Declared below the monitor that it publishes, so it is destroyed first.
    host::ServiceLocator m_locator{&core.locator};
};

TEST_F(ClientUnknownToTheMonitor, GetsTheBlockPageWithoutAReportOrATrace)
{
    verdicts.Set(PhishingUrl, DatabasePhishing);
    // Only the factory gets the special locator. Dependencies still builds the approver with the
    // usual monitor, so the approval works and just the report lacks a client.
    Register(wz::anti_phishing::http::CreateRequestFilterFactory(&m_locator, Dependencies()),
             oxa::objptr_t<pipeline::IResponseFilterFactory>(&m_contextReader));
    wz::test::TraceCursor traces(core.tracer);
    // Drops the traces of the setup, so that the check for errors below covers the exchange alone.
    static_cast<void>(traces.Take());

    const host::ExchangeReport report = Run(Phishing());

    EXPECT_EQ(report.client.message.body, BlockPage(PhishingUrl, DetectSource::Database, "Database"));
    EXPECT_THAT(requestProbe.Answers(), ElementsAre(pipeline::FilterCreated));
    // Without a known client there is nobody to name in a report, yet the block itself does not
    // depend on it.
    EXPECT_THAT(sink.Events(), IsEmpty());
    EXPECT_THAT(traces.Take({oxa::trace_level::Error}), IsEmpty());
}

class RefusedBlock : public RequestFilterTest, public ::testing::WithParamInterface<RefusedBlockCase>
{};

// The response side tries again with what the request side left.
TEST_P(RefusedBlock, LeavesTheDetectionForTheResponseSide)
{
    const RefusedBlockCase& refused = GetParam();
    verdicts.Set(PhishingUrl, DatabasePhishing);
    // Must come before the exchange. It makes the row's host call fail and, when the row says so,
    // the page as well.
    RefuseTheBlock(refused);
    RegisterForMonitor();

    const host::ExchangeReport report = Run(Phishing());

    EXPECT_FALSE(report.decision);
    // Approved stays at 1, unlike the "1 1 0" of a refusal, so the response side can see that this
    // detection is still to be blocked.
    EXPECT_THAT(m_contextReader.Contexts(), ElementsAre("1 1 1  0"));
    EXPECT_THAT(Traces("result="), ::testing::ElementsAreArray(refused.traces));
    EXPECT_THAT(Traces("was not blocked on request"),
                ElementsAre("700 was not blocked on request, passing analysis information to response filter"));
    // Nothing was blocked yet, so a report now would be premature.
    EXPECT_THAT(sink.Events(), IsEmpty());
}

// In the first row a page was made but not accepted; its single trace shows no failed block
// request after that. In the second the page fails first and the controller's block second, which
// gives two traces in that order.
INSTANTIATE_TEST_SUITE_P(RequestFilter, RefusedBlock,
                         ::testing::Values(RefusedBlockCase{"AnswerRefused",
                                                            false,
                                                            host::HostCall::SetResponse,
                                                            {"300 failed to provide response, result=0x80000221"}},
                                           RefusedBlockCase{
                                               "NoPageAndBlockRefused",
                                               true,
                                               host::HostCall::Block,
                                               {"300 failed to create response message, result=0x80000221",
                                                "300 failed block request, result=0x80000221, blockStatus=1"}}),
                         [](const auto& test) { return std::string(test.param.name); });

// A row lets one step fail, and the steps are listed in the order in which the filter takes them.
struct FailureCase
{
    const char* name;
    // These three are result codes, where 0 lets the step succeed.
    oxa::result_t create;
    oxa::result_t analysis;
    oxa::result_t approval;
    Verdict verdict;
    // The host call that fails, when it is one.
    std::optional<host::HostCall> refusedCall;
    // What the response side finds.
    const char* context;
    friend void PrintTo(const FailureCase& failure, std::ostream* stream)
    {
        *stream << failure.name;
    }
};

// The monitor's setup is used for every row because the approval must go to hostApprover, which
// can be told to fail.
class StepFailure : public RequestFilterTest, public ::testing::WithParamInterface<FailureCase>
{};

// The pipeline then has no anti-phishing filter for the exchange, which goes on.
TEST_P(StepFailure, FailsCreateFilterAndLeavesNothing)
{
    const FailureCase& failure = GetParam();
    verdicts.Set(PhishingUrl, failure.verdict);
    analyzers.Fail(failure.create, failure.analysis);
    hostApprover.Answer(true, failure.approval);
    // Empty in the rows where the analyzer or the approver fails, which need no host call to go
    // wrong.
    if (failure.refusedCall) {
        pipeline.Fail(*failure.refusedCall, HostFailure);
    }
    RegisterForMonitor();

    const host::ExchangeReport report = Run(Phishing());

    // The failure comes out of CreateFilter with its own code; it is neither replaced nor turned
    // into an ignored session.
    EXPECT_THAT(requestProbe.Answers(), ElementsAre(HostFailure));
    EXPECT_THAT(m_contextReader.Contexts(), ElementsAre(failure.context));
    EXPECT_FALSE(report.decision);
    EXPECT_EQ(report.client.message.body, ServerPage);
}

// The last two rows use a clean verdict, as an approved detection would be answered with a page
// before it came to these calls. The context is stored before the request is let go, so the last
// row still finds "0 3 1  0" on the response side.
INSTANTIATE_TEST_SUITE_P(
    RequestFilter, StepFailure,
    ::testing::Values(FailureCase{"AnalyzerCreation", HostFailure, 0, 0, DatabasePhishing, {}, "none"},
                      FailureCase{"Analysis", 0, HostFailure, 0, DatabasePhishing, {}, "none"},
                      FailureCase{"Approval", 0, 0, HostFailure, DatabasePhishing, {}, "none"},
                      FailureCase{"StoringTheContext", 0, 0, 0, CloudClean, host::HostCall::SetContext, "none"},
                      FailureCase{"LettingTheRequestGo", 0, 0, 0, CloudClean, host::HostCall::LetGo, "0 3 1  0"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RequestFilterTest, TakesItsSettingsThroughISettingsAlone)
{
    const auto factory = ByClassId(&core.locator);
    const auto construct = oxa::query_interface_cast<wz::anti_phishing::http::IConstruct>(factory.Get());
    const auto settings = oxa::query_interface_cast<wz::anti_phishing::http::ISettings>(factory.Get());
    const HttpFilterSettings heuristicsOnly{1, 1, 3, 0, 0, 1};

    // Construct answers False and leaves the settings alone: the first exchange below still runs
    // with mode 2.
    EXPECT_EQ(construct->Construct(&heuristicsOnly), oxa::result::False);
    EXPECT_EQ(construct->Construct(nullptr), oxa::result::UnknownException);
    Register(factory, oxa::objptr_t<pipeline::IResponseFilterFactory>(&m_contextReader));
    Run();
    // A null is refused without harm to the factory, which takes real settings in the next call.
    EXPECT_EQ(settings->SetSettings(nullptr), oxa::result::UnknownException);
    EXPECT_EQ(settings->SetSettings(&heuristicsOnly), oxa::result::Ok);
    // The factory was registered before its settings changed, so this exchange shows that they
    // apply to later sessions without a new registration.
    Run();

    const auto requests = analyzers.Requests();
    ASSERT_THAT(requests, SizeIs(2));
    // Mode 2 and statistics 1 turn into mode 1 and statistics 0; cloud is 0 both times.
    EXPECT_TRUE(requests[0].ends_with("mode 2 statistics 1 cloud 0")) << requests[0];
    EXPECT_TRUE(requests[1].ends_with("mode 1 statistics 0 cloud 0")) << requests[1];
}

TEST_F(RequestFilterTest, DeclinesTheRequestBody)
{
    RegisterByClassId();
    // Must be set before Run, as the probe otherwise keeps no filter for the test to call
    // directly.
    requestProbe.keepFilters = true;
    Run();
    const auto filter = requestProbe.LastFilter();
    ASSERT_TRUE(filter);

    Chunk chunk("body");
    // The filter decides from the request's header alone, so both body calls are declined.
    EXPECT_EQ(filter->OnData(chunk.Range()), oxa::result::NotImplemented);
    EXPECT_EQ(filter->OnEndOfData(), oxa::result::NotImplemented);
}

TEST_F(RequestFilterTest, KeepsTheSuspiciousDomainTlsFilterRegisteredForItsLife)
{
    // Comes before the factory is made, because the factory looks for the TLS filter at its
    // creation.
    PublishTlsFilter();
    auto factory = ByClassId(&core.locator);
    host::ClientRequest request = RequestOf(Phishing());
    request.tls = host::TlsRequest{"phishing.example.com", "phishing.example.com"};

    EXPECT_EQ(pipeline.Begin(request)->Report().tls, host::TlsDecision::Decode);
    // The factory was never registered with the pipeline, so this is its last reference and its
    // end takes the TLS filter's registration with it.
    factory.Reset();
    EXPECT_EQ(pipeline.Begin(request)->Report().tls, host::TlsDecision::Pass);

    // One hello for two connections: the second passed without the TLS filter being asked.
    EXPECT_THAT(tlsFilter.Hellos(), ElementsAre("phishing.example.com"));
    EXPECT_THAT(Traces("SSL filter"), IsEmpty());
}

TEST_F(RequestFilterTest, FiltersWithoutTheTlsFilterWhenTheHostHasNone)
{
    RegisterByClassId();

    Run();

    // The missing TLS filter is traced and nothing more; the factory still creates its filter for
    // the exchange.
    EXPECT_THAT(Traces("Not created SSL filter"), ElementsAre("700 Not created SSL filter in AP filter factory."));
    EXPECT_THAT(requestProbe.Answers(), ElementsAre(pipeline::FilterCreated));
}

} // namespace
} // namespace wz::tests::anti_phishing_filters
