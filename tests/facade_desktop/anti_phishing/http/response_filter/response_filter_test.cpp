// The anti-phishing response filter factory and its filters inside the stand-in pipeline: which
// responses it leaves alone and what it asks the session facade, how it takes over the request
// side's result, how it feeds the body and acts on the session's verdict, what it reports, and
// what happens when the page or the block cannot be had.
#include "../filters_test_host.h"
#include "facade_desktop/anti_phishing/http/approval/verdict_approver_facade_adapter.h"
#include "facade_desktop/anti_phishing/http/common/session_context.h"
#include "facade_desktop/anti_phishing/http/response_filter/response_filter_factory.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"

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
using wz::anti_phishing::http::ResponseFilterFactory;

constexpr Verdict CloudPhishing{1, DetectSource::Cloud};
constexpr Verdict CloudClean{0, DetectSource::Cloud};
// The class expected on the one message handed to the host when a detection comes too late and the
// browser did not block it.
constexpr std::uint32_t LateDetectionMessageClass = 0x57701BA6;
// Where a session reads this body and no cloud answer is scripted, the tests expect a detection by
// Heuristic. ServerPage gives no such verdict.
constexpr const char* PhishingBody = "<form>PHISHING-FORM</form>";

// The request side of the registration: leaves the test's result, if any, and lets the request go.
class ContextWriter final : public host::HostObject<pipeline::IRequestFilterFactory>
{
public:
    // The locator is kept as a plain pointer, so it has to outlive this object.
    explicit ContextWriter(oxa::IServiceLocator* locator) : m_locator(locator)
    {}

    // Leaves the filter pointer untouched and answers SessionIgnored in both cases, so the request
    // side never adds a filter of its own. All it can leave behind is the session context, which
    // the response factory looks up later.
    oxa::result_t CreateFilter(pipeline::IRequestFilterSession* session,
                               pipeline::IFilter** /*filter*/) noexcept override
    {
        // No result and an empty result are different states: without a result no context is set
        // at all, while a default AnalysisResult still sets one that holds no decision.
        if (result) {
            const auto context = wz::anti_phishing::CreateSessionContext(m_locator, *result);
            static_cast<void>(session->SetContext(context.Get()));
        }
        return pipeline::SessionIgnored;
    }

    // Read anew for every request, so a test may change it between runs without replacing the
    // factory. It has to be set before the exchange starts.
    std::optional<AnalysisResult> result;

private:
    oxa::IServiceLocator* const m_locator;
};

// Spells the line the sink is expected to record for a final verdict. Final(PhishingUrl, 1,
// DetectSource::Cloud, "bank.example.net") gives "final", the URL, the browser's ID, "detected 1",
// the number of the source and "target bank.example.net". With no target the line ends in "target
// " with its trailing space, which the comparison needs.
std::string Final(const std::string& url, int detected, DetectSource source, const std::string& target = {})
{
    return "final " + url + " " + std::to_string(BrowserUniqueId) + " detected " + std::to_string(detected) +
           " source " + std::to_string(Number(source)) + " target " + target;
}

// The counterpart of Final for a detection event; `kind` is "approved" when the page was blocked
// and "not blocked" when the block did not succeed. There is no "detected" field here.
std::string Detection(const char* kind, const std::string& url, DetectSource source, const std::string& target = {})
{
    return std::string(kind) + " " + url + " " + std::to_string(BrowserUniqueId) + " source " +
           std::to_string(Number(source)) + " target " + target;
}

class ResponseFilterTest : public FiltersHost
{
protected:
    ~ResponseFilterTest() override
    {
        // The release has to happen in this body: m_contextWriter is a member of this class and is
        // gone before the base destructor runs. Once everything is released its count must be back
        // at 0, so a factory or filter that leaks a reference shows up here.
        ReleaseAll();
        EXPECT_EQ(m_contextWriter.References(), 0);
    }

    // Goes through the class object factory instead of the creation function, so the result has
    // neither page provider, sink nor approver of the test's own.
    static oxa::objptr_t<pipeline::IResponseFilterFactory> ByClassId(oxa::IServiceLocator* locator)
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        EXPECT_EQ(oxa::GetClassObjectFactory<ResponseFilterFactory>(locator, factory.Receive()), oxa::result::Ok);
        return oxa::CreateInstance<pipeline::IResponseFilterFactory>(factory.Get(), locator);
    }

    void Configure(pipeline::IResponseFilterFactory& factory, const HttpFilterSettings& settings)
    {
        const auto configurable = oxa::query_interface_cast<wz::anti_phishing::http::ISettings>(&factory);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on and reports
        // its own failures as well.
        ASSERT_EQ(configurable->SetSettings(&settings), oxa::result::Ok);
    }

    // A host that makes the factory by its class ID gives it its first settings through Construct.
    void RegisterByClassId(const HttpFilterSettings& settings = {})
    {
        const auto factory = ByClassId(&core.locator);
        const auto constructible = oxa::query_interface_cast<wz::anti_phishing::http::IConstruct>(factory.Get());
        ASSERT_EQ(constructible->Construct(&settings), oxa::result::Ok);
        // The writer is a plain member, not a heap object; the pointer made here adds a reference
        // to it, which the destructor of the fixture checks for.
        Register(oxa::objptr_t<pipeline::IRequestFilterFactory>(&m_contextWriter), factory);
    }

    // As a monitor session makes it, with the host's approver and sink; `pages` may be null.
    void RegisterForMonitor(const HttpFilterSettings& settings = {1, 1, 3, 1, 1, 1},
                            wz::anti_phishing::IResponseProvider* pages = nullptr)
    {
        RegisterForMonitorIn(&core.locator, settings, pages);
    }
    // The same in `locator`.
    void RegisterForMonitorIn(oxa::IServiceLocator* locator, const HttpFilterSettings& settings,
                              wz::anti_phishing::IResponseProvider* pages)
    {
        // The approver adapter is given the host's own locator and process monitor even when the
        // factory lives in another locator. Its lookups therefore do not use up the single one
        // that ForgetfulProcessMonitor grants in ClientGoneAfterCreation.
        const auto factory = wz::anti_phishing::http::CreateResponseFilterFactory(
            locator, {oxa::objptr_t<wz::anti_phishing::IResponseProvider>(pages),
                      oxa::objptr_t<wz::anti_phishing::IHttpFilterEventsSink>(&sink),
                      wz::anti_phishing::CreateVerdictApproverFacadeAdapter(&core.locator, &hostApprover,
                                                                            processMonitor.Get())});
        // This way of creation takes no settings, so they follow through ISettings, before the
        // factory is registered and sees a response.
        Configure(*factory, settings);
        Register(oxa::objptr_t<pipeline::IRequestFilterFactory>(&m_contextWriter), factory);
    }

    // The body is a list of chunks, and each element reaches the filter as one piece. The default
    // is the harmless ServerPage in a single chunk.
    static Exchange Phishing(std::vector<std::string> body = {ServerPage})
    {
        Exchange exchange;
        exchange.url = PhishingUrl;
        exchange.body = std::move(body);
        return exchange;
    }

    // The exchange step by step: the request, then the server's header.
    std::unique_ptr<host::HttpExchange> Begin(const Exchange& exchange = Phishing())
    {
        // The request is ended before the server responds, so whatever the request side leaves in
        // the context is there when the response factory is asked. The body is left to the caller,
        // who can look at the report between two chunks.
        auto started = pipeline.Begin(RequestOf(exchange));
        started->ClientEnds();
        started->ServerResponds(ResponseOf(exchange));
        return started;
    }

    // The cloud answers `verdict` for `url` with the body's chunk `chunk` (1 is the first); a
    // session that does not want the body never holds it back.
    void CloudAnswers(const std::string& url, Verdict verdict, std::uint32_t chunk, bool wantsBody = true)
    {
        // The verdict table says what the cloud answers, the script says when. A chunk number
        // beyond the end of the body, such as 99 for a page of one chunk, keeps the answer open
        // until AnswerLate.
        verdicts.Set(url, verdict);
        SessionScript script;
        script.cloudAnswerAtChunk = chunk;
        script.wantsBody = wantsBody;
        sessions.Script(script);
    }

    // Initialised from `core`, a member of the base class, which is complete before this member is
    // built.
    ContextWriter m_contextWriter{&core.locator};
};

struct AdmissionCase
{
    // Becomes the suffix of the test name, so it has to be unique within the suite and made of
    // letters and digits only.
    const char* name;
    HttpFilterSettings settings;
    const char* contentType;
    // Empty: the response is left alone.
    std::string sessionMode;
    // The complete list of "Skipping heuristic" traces in order; an empty list demands that there
    // is none.
    std::vector<std::string> traces;
    // GoogleTest finds this by argument-dependent lookup and prints the name of a failing case
    // instead of its raw bytes.
    friend void PrintTo(const AdmissionCase& admission, std::ostream* stream)
    {
        *stream << admission.name;
    }
};

class Admission : public ResponseFilterTest, public ::testing::WithParamInterface<AdmissionCase>
{};

TEST_P(Admission, OpensASessionWhenTheCloudOrTheEngineCanJudgeThePage)
{
    const AdmissionCase& admission = GetParam();
    RegisterByClassId(admission.settings);
    Exchange exchange;
    exchange.contentType = admission.contentType;

    Run(exchange);

    const auto requests = sessions.Requests();
    if (admission.sessionMode.empty()) {
        EXPECT_THAT(responseProbe.Answers(), ElementsAre(pipeline::SessionIgnored));
        EXPECT_THAT(requests, IsEmpty());
    } else {
        EXPECT_THAT(responseProbe.Answers(), ElementsAre(pipeline::FilterCreated));
        // An ASSERT, because front() on an empty list would be undefined.
        ASSERT_THAT(requests, SizeIs(1));
        // Only the end of the request line is compared, since the mode, the statistics and the
        // cloud fields close it. The full line has its own test below.
        EXPECT_TRUE(requests.front().ends_with(admission.sessionMode)) << requests.front();
    }
    EXPECT_THAT(Traces("Skipping heuristic"), ::testing::ElementsAreArray(admission.traces));
}

// As the cases show, the second value switches the heuristics, the third is the protection level,
// the fourth switches the cloud, the fifth the statistics and the sixth the check of the content
// type. With {1, 1, 2, 1, 0, 1} the session is asked for with level 2 and statistics 0.
constexpr HttpFilterSettings Everything{1, 1, 3, 1, 1, 1};
constexpr HttpFilterSettings HeuristicsOnly{1, 1, 3, 0, 1, 1};
// With cloud and heuristics both off no mode is left, so even an HTML page is ignored.
constexpr HttpFilterSettings Nothing{1, 0, 3, 0, 1, 1};
constexpr HttpFilterSettings AnyContentType{1, 1, 3, 1, 1, 0};

// The mode combines who may judge: 1 is the engine alone, 2 the cloud alone, 3 both. An image
// takes the engine out, so Everything drops from 3 to 2, while HeuristicsOnly has nobody left and
// opens no session. A missing content type, plain text and "Text/HTML; charset=utf-8" all keep the
// engine in.
INSTANTIATE_TEST_SUITE_P(
    ResponseFilter, Admission,
    ::testing::Values(
        AdmissionCase{"Html", Everything, "text/html", "mode 3 statistics 1 cloud 0", {}},
        AdmissionCase{"CapitalHtml", Everything, "Text/HTML; charset=utf-8", "mode 3 statistics 1 cloud 0", {}},
        AdmissionCase{"NoContentType", Everything, "", "mode 3 statistics 1 cloud 0", {}},
        AdmissionCase{"ImageToTheCloud",
                      Everything,
                      "image/png",
                      "mode 2 statistics 1 cloud 0",
                      {"700 Skipping heuristic analysis due to content type: image/png"}},
        AdmissionCase{"AnyContentType", AnyContentType, "image/png", "mode 3 statistics 1 cloud 0", {}},
        AdmissionCase{"PlainTextToTheEngine", HeuristicsOnly, "text/plain", "mode 1 statistics 1 cloud 0", {}},
        AdmissionCase{"ImageWithoutTheCloud",
                      HeuristicsOnly,
                      "image/png",
                      "",
                      {"700 Skipping heuristic analysis due to content type: image/png"}},
        AdmissionCase{"DefaultSettings",
                      {},
                      "text/html",
                      "mode 2 statistics 1 cloud 0",
                      {"700 Skipping heuristic analysis due to inactive heuristics"}},
        AdmissionCase{"NeitherCloudNorEngine",
                      Nothing,
                      "text/html",
                      "",
                      {"700 Skipping heuristic analysis due to inactive heuristics"}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ResponseFilterTest, LeavesAloneAMethodItDoesNotLookAtAndAUrlTheHostTrusts)
{
    RegisterByClassId(Everything);
    Exchange head;
    head.method = "HEAD";
    Exchange trusted;
    trusted.flags = pipeline::SessionUrlTrusted;

    // Both exchanges go through the same registration, and the probe collects one answer for each.
    Run(head);
    Run(trusted);

    EXPECT_THAT(responseProbe.Answers(), ElementsAre(pipeline::SessionIgnored, pipeline::SessionIgnored));
    EXPECT_THAT(Traces("Ignore session"), ElementsAre("700 Ignore session", "700 Ignore session"));
    EXPECT_THAT(sessions.Requests(), IsEmpty());
}

TEST_F(ResponseFilterTest, IgnoresAResponseNeitherCanJudgeWithItsOwnTrace)
{
    RegisterByClassId(Nothing);

    Run();

    // Traces finds lines by a part of their text, so the search also matches the plain "Ignore
    // session". The comparison of the whole line is what tells the two reasons apart.
    EXPECT_THAT(Traces("Ignore session"), ElementsAre("700 Ignore session (not used cloud and heuristic analysis)"));
}

TEST_F(ResponseFilterTest, DescribesTheResponseToTheSessionFacade)
{
    // Level 2 and statistics 0 differ from the values used in most other tests, so a fixed value
    // in the request would be noticed.
    RegisterByClassId({1, 1, 2, 1, 0, 1});

    Run();

    // The whole line is compared, so a field that is dropped, added or moved in the request to the
    // facade fails here.
    EXPECT_THAT(sessions.Requests(),
                ElementsAre(std::string(CleanUrl) + " level 2 referer " + RefererUrl + " charset utf-8 host " +
                            ServerAddressText + " kind 1 pid 4100 headers 0 mode 3 statistics 0 cloud 0"));
    EXPECT_THAT(dispatchers.MadeFor(), ElementsAre(std::string(CleanUrl) + " 4100"));
}

TEST_F(ResponseFilterTest, RefusesAProtectionLevelTheEngineDoesNotKnow)
{
    // Both levels are refused; levels 2 and 3 are accepted in other tests.
    for (const std::uint8_t level : {std::uint8_t{0}, std::uint8_t{4}}) {
        SCOPED_TRACE(static_cast<int>(level));
        // Clearing the pipeline between the rounds does not clear the probe: the answers of both
        // rounds are checked together after the loop.
        pipeline.Clear();
        RegisterByClassId({1, 1, level, 1, 1, 1});
        Run();
    }

    // An unknown level is answered with an error, not with SessionIgnored, so it cannot be
    // mistaken for a response that is merely left alone.
    EXPECT_THAT(responseProbe.Answers(), ElementsAre(oxa::result::UnknownException, oxa::result::UnknownException));
    EXPECT_THAT(sessions.Requests(), IsEmpty());
}

// The level is checked before anything reports on the response: a session that gets no filter is
// reported to nobody.
TEST_F(ResponseFilterTest, RefusesAProtectionLevelTheEngineDoesNotKnowWithoutReportingThePage)
{
    for (const std::uint8_t level : {std::uint8_t{0}, std::uint8_t{4}}) {
        SCOPED_TRACE(static_cast<int>(level));
        pipeline.Clear();
        RegisterForMonitor({1, 1, level, 1, 1, 1}, &blockPages);
        Run();
        // Letting go of the sessions and dispatchers is the moment at which an unjudged page would
        // be reported as clean. Only after that does an empty sink prove that nothing was
        // reported.
        sessions.Forget();
        dispatchers.Forget();
    }

    EXPECT_THAT(responseProbe.Answers(), ElementsAre(oxa::result::UnknownException, oxa::result::UnknownException));
    EXPECT_THAT(dispatchers.MadeFor(), IsEmpty());
    EXPECT_THAT(sink.Events(), IsEmpty());
}

TEST_F(ResponseFilterTest, FailsForAClientTheProcessMonitorDoesNotKnow)
{
    RegisterByClassId();
    Exchange exchange;
    exchange.processId = StrangerPid;

    const host::ExchangeReport report = Run(exchange);

    ASSERT_THAT(responseProbe.Answers(), SizeIs(1));
    // Only the failure is required, not a particular code. The client still gets the server's
    // page, because a filter that cannot be made does not stop the response.
    EXPECT_TRUE(oxa::Failed(responseProbe.Answers().front()));
    EXPECT_EQ(report.client.message.body, ServerPage);
}

struct RequestResultCase
{
    const char* name;
    // The values are, in order, the detected flag, the source, the approved flag, the target of
    // the attack and the silent flag. {1, DetectSource::Cloud, 0, u"bank.example.net", 0} is thus
    // a cloud detection that was refused.
    AnalysisResult result;
    // Empty: the response goes on.
    std::string page;
    std::vector<std::string> events;
    friend void PrintTo(const RequestResultCase& request, std::ostream* stream)
    {
        *stream << request.name;
    }
};

class RequestResult : public ResponseFilterTest, public ::testing::WithParamInterface<RequestResultCase>
{};

TEST_P(RequestResult, IsTakenOverWithoutTheBody)
{
    const RequestResultCase& request = GetParam();
    // Has to be set before Run, as the writer reads it when the request arrives.
    m_contextWriter.result = request.result;
    RegisterForMonitor(Everything, &blockPages);

    // The body is one that a session would judge as phishing. If it still arrives unchanged for a
    // refused or clean result, the request's verdict was used and the body was not looked at.
    const host::ExchangeReport report = Run(Phishing({PhishingBody}));

    EXPECT_EQ(report.client.message.body, request.page.empty() ? PhishingBody : request.page);
    // No call at all, not even "end": a verdict taken over from the request feeds nothing to a
    // session.
    EXPECT_THAT(sessions.Calls(), IsEmpty());
    EXPECT_THAT(sink.Events(), ::testing::ElementsAreArray(request.events));
    EXPECT_THAT(Traces("Got final verdict from request"), SizeIs(1));
}

// Only a detection that is also approved replaces the page and is recorded as "approved". A
// refused one and a clean one let the response go on and are recorded as "final", with detected 1
// and 0.
INSTANTIATE_TEST_SUITE_P(
    ResponseFilter, RequestResult,
    ::testing::Values(
        // The request side could not block it.
        RequestResultCase{"ApprovedDetection",
                          {1, DetectSource::Database, 1, u"bank.example.net", 0},
                          BlockPage(PhishingUrl, DetectSource::Database, "Database"),
                          {Detection("approved", PhishingUrl, DetectSource::Database, "bank.example.net")}},
        RequestResultCase{"RefusedDetection",
                          {1, DetectSource::Cloud, 0, u"bank.example.net", 0},
                          "",
                          {Final(PhishingUrl, 1, DetectSource::Cloud, "bank.example.net")}},
        RequestResultCase{
            "CleanInTheCloud", {0, DetectSource::Cloud, 1, {}, 0}, "", {Final(PhishingUrl, 0, DetectSource::Cloud)}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ResponseFilterTest, JudgesTheBodyWhenTheRequestSideDecidedNothing)
{
    // The two ways to have no decision: no context at all, and a context whose result is empty.
    // Both must lead to the analysis of the body.
    for (const std::optional<AnalysisResult>& request :
         {std::optional<AnalysisResult>{}, std::optional<AnalysisResult>{AnalysisResult{}}}) {
        m_contextWriter.result = request;
        pipeline.Clear();
        RegisterForMonitor(Everything, &blockPages);

        const host::ExchangeReport report = Run(Phishing({"<html>", PhishingBody}));

        EXPECT_EQ(report.client.message.body, BlockPage(PhishingUrl, DetectSource::Heuristic, "Heuristic"));
        EXPECT_THAT(sessions.Calls(), ElementsAre("data <html>", std::string("data ") + PhishingBody, "end"));
    }
    // One trace for two rounds: only the round without a context reports it missing, the empty
    // result counts as found.
    EXPECT_THAT(Traces("Response filter context not found"),
                ElementsAre(std::string("500 Response filter context not found, filter url: ") + PhishingUrl));
    EXPECT_THAT(Traces("Got final verdict"), IsEmpty());
}

TEST_F(ResponseFilterTest, HoldsTheBodyWhileTheSessionWantsMore)
{
    RegisterForMonitor(Everything, &blockPages);
    const auto exchange = Begin(Phishing());

    exchange->ServerSends("<html>");
    exchange->ServerSends(PhishingBody);
    // Not even the header may reach the client while the verdict is open, because a response that
    // has begun can no longer be replaced as a whole.
    EXPECT_FALSE(exchange->Report().client.headerArrived);
    // No cloud answer is scripted, so the end of the data is what brings the verdict of the
    // heuristics.
    exchange->ServerEnds();

    const host::ExchangeReport report = exchange->Report();
    // The decision also names the side and the filter, so a replacement made by anyone else would
    // not pass.
    EXPECT_EQ(report.decision, (host::Decision{host::Side::Response, host::DecisionKind::Replace, ResponseFilterId}));
    EXPECT_EQ(report.client.message.body, BlockPage(PhishingUrl, DetectSource::Heuristic, "Heuristic"));
    EXPECT_THAT(sink.Events(),
                ElementsAre(Detection("approved", PhishingUrl, DetectSource::Heuristic, "bank.example.net")));
    EXPECT_THAT(Traces("Analysis result:"),
                ElementsAre("700  Analysis result: phishingDetected: 1, detectSource: Heuristic, isApproved: 1, "
                            "attackTargetUrl: bank.example.net, isSilentVerdict: 0, final verdict: {phishing by "
                            "Heuristic}"));
    EXPECT_THAT(Traces("notification html"), ElementsAre("700  response content is replaced with notification html"));
}

TEST_F(ResponseFilterTest, MarksASilentHeuristicVerdict)
{
    SessionScript script;
    script.silent = true;
    sessions.Script(script);
    RegisterForMonitor(Everything, &blockPages);

    const host::ExchangeReport report = Run(Phishing({PhishingBody}));

    // The source stays Heuristic and only the name of the verdict in the page changes, so the
    // silent flag has to reach the block page separately from the source.
    EXPECT_EQ(report.client.message.body, BlockPage(PhishingUrl, DetectSource::Heuristic, "HeuristicSilentVerdict"));
}

TEST_F(ResponseFilterTest, DecidesAtTheChunkThatBringsTheCloudsAnswer)
{
    // The answer is tied to the second chunk: after "one" there must be no decision, after "two"
    // the page is replaced although the server has not ended the body.
    CloudAnswers(PhishingUrl, CloudPhishing, 2);
    RegisterForMonitor(Everything, &blockPages);
    const auto exchange = Begin();

    exchange->ServerSends("one");
    EXPECT_FALSE(exchange->Report().decision);
    exchange->ServerSends("two");

    const host::ExchangeReport report = exchange->Report();
    EXPECT_EQ(report.client.message.body, BlockPage(PhishingUrl, DetectSource::Cloud, "Cloud"));
    EXPECT_THAT(sessions.Calls(), ElementsAre("data one", "data two"));
    // The host is asked for approval once for the whole response, not once per chunk.
    EXPECT_THAT(hostApprover.Questions(), SizeIs(1));
}

TEST_F(ResponseFilterTest, LetsACleanPageGoOnAndReportsIt)
{
    // The answer comes with the first of two chunks, so "two" has to reach the client without
    // passing through the session.
    CloudAnswers(CleanUrl, CloudClean, 1);
    RegisterForMonitor(Everything, &blockPages);
    Exchange exchange;
    exchange.body = {"one", "two"};

    const host::ExchangeReport report = Run(exchange);

    EXPECT_FALSE(report.decision);
    EXPECT_EQ(report.client.message.body, "onetwo");
    EXPECT_THAT(sessions.Calls(), ElementsAre("data one")) << "letting it go ends the filter's data";
    // Here the report comes without releasing the session first, since a verdict from the cloud
    // settles the matter.
    EXPECT_THAT(sink.Events(), ElementsAre(Final(CleanUrl, 0, DetectSource::Cloud)));
}

TEST_F(ResponseFilterTest, ReportsAPageThatNobodyJudgedAsCleanWhenItGoes)
{
    RegisterForMonitor(Everything, &blockPages);

    const host::ExchangeReport report = Run();
    // The session saw the whole body and its end without reaching a verdict, which leaves only the
    // cloud to answer.
    EXPECT_THAT(sessions.Calls(), ElementsAre(std::string("data ") + ServerPage, "end"));
    EXPECT_THAT(sink.Events(), IsEmpty()) << "a late answer may still come";
    // The cloud and then the dispatcher let go.
    sessions.Forget();
    dispatchers.Forget();

    EXPECT_EQ(report.client.message.body, ServerPage);
    // Nobody judged the page, so it is reported with detected 0 and the source None, which sets it
    // apart from a page the cloud found clean.
    EXPECT_THAT(sink.Events(), ElementsAre(Final(CleanUrl, 0, DetectSource::None)));
}

TEST_F(ResponseFilterTest, ReportsARefusedDetectionAndLetsThePageGoOn)
{
    // The answer must be in place before the exchange runs, because the approver is asked as soon
    // as there is a detection.
    hostApprover.Answer(false);
    RegisterForMonitor(Everything, &blockPages);

    const host::ExchangeReport report = Run(Phishing({PhishingBody}));

    EXPECT_EQ(report.client.message.body, PhishingBody);
    // Still recorded with detected 1: the refusal stops the block, not the report of what was
    // found.
    EXPECT_THAT(sink.Events(), ElementsAre(Final(PhishingUrl, 1, DetectSource::Heuristic, "bank.example.net")));
    // The refused URL is also entered in the white list, together with the target of the attack.
    EXPECT_THAT(whiteList.Listed(), ElementsAre(std::string(PhishingUrl) + " 2 bank.example.net"));
}

TEST_F(ResponseFilterTest, AsksTheBlockPageServiceForTheClientsCultureWithoutAProvider)
{
    RegisterForMonitor(Everything, nullptr);

    const host::ExchangeReport report = Run(Phishing({PhishingBody}));

    // The page is the same one that a provider would give, so the client sees no difference
    // between the two ways.
    EXPECT_EQ(report.client.message.body, BlockPage(PhishingUrl, DetectSource::Heuristic, "Heuristic"));
    EXPECT_THAT(blockPageService.Cultures(), SizeIs(1));
    EXPECT_THAT(Traces("Try to create response message"), SizeIs(1));
}

TEST_F(ResponseFilterTest, BlocksThroughTheControllerWhenThereIsNoPage)
{
    blockPages.Fail(HostFailure);
    RegisterForMonitor(Everything, &blockPages);

    const host::ExchangeReport report = Run(Phishing({PhishingBody}));

    // Without a page to show, the decision is Block instead of Replace. The detection counts as
    // blocked all the same and is recorded as "approved".
    EXPECT_EQ(report.decision, (host::Decision{host::Side::Response, host::DecisionKind::Block, ResponseFilterId}));
    EXPECT_THAT(Traces("result="), ElementsAre("300 failed to create response message, result=0x80000221"));
    EXPECT_THAT(Traces("block signal"),
                ElementsAre("700  block signal has been sent to session controller successfully"));
    EXPECT_THAT(sink.Events(),
                ElementsAre(Detection("approved", PhishingUrl, DetectSource::Heuristic, "bank.example.net")));
}

class RefusedBlock : public ResponseFilterTest, public ::testing::WithParamInterface<RefusedBlockCase>
{};

TEST_P(RefusedBlock, ReportsTheDetectionAsNotBlockedAndDecidesAgainWithTheNextChunk)
{
    const RefusedBlockCase& refused = GetParam();
    // The cloud answers at the first chunk, so the block is tried at "one", at "two" and at the
    // end of the data: three attempts, each with its own "not blocked" event.
    CloudAnswers(PhishingUrl, CloudPhishing, 1);
    RefuseTheBlock(refused);
    RegisterForMonitor(Everything, &blockPages);

    const host::ExchangeReport report = Run(Phishing({"one", "two"}));

    EXPECT_FALSE(report.decision);
    EXPECT_THAT(Traces("failed"), ::testing::ElementsAreArray(refused.traces));
    // A refused block does not finish the filter. The session goes on receiving the rest of the
    // body, unlike after a successful block or a clean verdict.
    EXPECT_THAT(sessions.Calls(), ElementsAre("data one", "data two", "end"));
    EXPECT_THAT(drovan.Sent(), IsEmpty()) << "the late-detection message is the browser's";
    // The cloud and then the dispatcher let go: the session is not reported clean.
    sessions.Forget();
    dispatchers.Forget();
    const std::string notBlocked = Detection("not blocked", PhishingUrl, DetectSource::Cloud);
    EXPECT_THAT(sink.Events(), ElementsAre(notBlocked, notBlocked, notBlocked));
}

// After the name come whether the page is missing, the host call that is refused and the expected
// traces. Each of the three attempts leaves one line when the replacement is refused, and two when
// the missing page is followed by a refused block, hence 3 and 6 lines.
INSTANTIATE_TEST_SUITE_P(
    ResponseFilter, RefusedBlock,
    ::testing::Values(RefusedBlockCase{"ReplaceRefused",
                                       false,
                                       host::HostCall::Replace,
                                       {"300 failed to replace content with notification html: 0x80000221",
                                        "300 failed to replace content with notification html: 0x80000221",
                                        "300 failed to replace content with notification html: 0x80000221"}},
                      RefusedBlockCase{"NoPageAndBlockRefused",
                                       true,
                                       host::HostCall::Block,
                                       {"300 failed to create response message, result=0x80000221",
                                        "700  Block failed, res = 0x80000221 block status = 0",
                                        "300 failed to create response message, result=0x80000221",
                                        "700  Block failed, res = 0x80000221 block status = 0",
                                        "300 failed to create response message, result=0x80000221",
                                        "700  Block failed, res = 0x80000221 block status = 0"}}),
    [](const auto& test) { return std::string(test.param.name); });

// A host that answers a block with "too late" (status 1), here because the exchange is over, has
// not blocked it.
TEST_F(ResponseFilterTest, ReportsADetectionTheControllerBlockedTooLateAsNotBlocked)
{
    // The page has one chunk and the answer waits for the second, so the exchange ends without a
    // verdict. As the session does not want the body, nothing is held back meanwhile.
    CloudAnswers(PhishingUrl, CloudPhishing, 2, false);
    blockPages.Fail(HostFailure);
    RegisterForMonitor(Everything, &blockPages);
    // Set before Run, so that the probe keeps the filter alive after the exchange and the test can
    // go on feeding it.
    responseProbe.keepFilters = true;
    Run(Phishing({"one"}));
    auto filter = responseProbe.LastFilter();
    ASSERT_TRUE(filter);

    Chunk chunk("two");
    // This is the second chunk, sent by hand, and it brings the cloud's answer. The call itself
    // still succeeds although the block comes too late.
    EXPECT_EQ(filter->OnData(chunk.Range()), oxa::result::Ok);

    // The result code is 0 and only the status is 1, so the filter has to look at both before it
    // counts a page as blocked.
    EXPECT_THAT(Traces("Block failed"), ElementsAre("700  Block failed, res = 0x00000000 block status = 1"));
    EXPECT_THAT(Traces("block signal"), IsEmpty());
    // The test, the probe, the session and the dispatcher let go in turn. The single event
    // afterwards shows that no clean report follows the detection at the end.
    filter.Reset();
    responseProbe.ForgetFilters();
    sessions.Forget();
    dispatchers.Forget();
    EXPECT_THAT(sink.Events(), ElementsAre(Detection("not blocked", PhishingUrl, DetectSource::Cloud)));
}

// The factory in a locator of its own, whose process monitor forgets the client after the first
// lookup.
class ClientGoneAfterCreation : public ResponseFilterTest
{
protected:
    ClientGoneAfterCreation()
    {
        // Published in the constructor, so the factory that a test later creates in this locator
        // finds this monitor and not the host's.
        m_locator.Publish<app_ctrl::IProcessMonitor>(&m_monitor);
    }
    ~ClientGoneAfterCreation() override
    {
        // The factory and its filters must let go before m_locator and m_monitor are destroyed,
        // which happens before the base destructor runs. That destructor calls ReleaseAll again,
        // so a second call has to be harmless.
        ReleaseAll();
    }

    // Declared before m_locator, so it is destroyed after the locator that publishes it.
    ForgetfulProcessMonitor m_monitor{*processMonitor, 1};
    host::ServiceLocator m_locator{&core.locator};
};

// The report names the client that the session was made for, whatever the monitor says later.
TEST_F(ClientGoneAfterCreation, StillReportsADetectionThatWasNotBlocked)
{
    // With one chunk the block is tried twice, at the chunk and at the end, against three times
    // for the two chunks in RefusedBlock. Both reports come after the monitor has forgotten the
    // client.
    CloudAnswers(PhishingUrl, CloudPhishing, 1);
    pipeline.Fail(host::HostCall::Replace, HostFailure);
    RegisterForMonitorIn(&m_locator, Everything, &blockPages);

    Run(Phishing({"one"}));

    EXPECT_THAT(Traces("answered 0x"), IsEmpty()) << "no call of the filter fails";
    sessions.Forget();
    dispatchers.Forget();
    // At the chunk and again at the end.
    const std::string notBlocked = Detection("not blocked", PhishingUrl, DetectSource::Cloud);
    EXPECT_THAT(sink.Events(), ElementsAre(notBlocked, notBlocked));
}

// The pipeline asks a filter no more once the page is replaced, but a host may: the filter then
// does nothing.
TEST_F(ResponseFilterTest, DoesNothingMoreOnceItBlocked)
{
    CloudAnswers(PhishingUrl, CloudPhishing, 1);
    RegisterForMonitor(Everything, &blockPages);
    responseProbe.keepFilters = true;
    // The page is replaced at "one", so "two" does not reach the session.
    Run(Phishing({"one", "two"}));
    const auto filter = responseProbe.LastFilter();
    ASSERT_TRUE(filter);
    // A copy taken before the extra calls, so the test depends only on nothing being added, not on
    // what was reported.
    const auto eventsBefore = sink.Events();

    Chunk chunk("three");
    EXPECT_EQ(filter->OnData(chunk.Range()), oxa::result::Ok);
    EXPECT_EQ(filter->OnEndOfData(), oxa::result::Ok);

    // Neither "three" nor the end reaches the session, and below, the block page is still asked
    // for only once.
    EXPECT_THAT(sessions.Calls(), ElementsAre("data one"));
    EXPECT_EQ(sink.Events(), eventsBefore);
    EXPECT_THAT(blockPages.Asked(), SizeIs(1));
}

TEST_F(ResponseFilterTest, EndsACallWhoseSessionFails)
{
    SessionScript script;
    script.appendFailure = HostFailure;
    sessions.Script(script);
    RegisterForMonitor(Everything, &blockPages);

    const host::ExchangeReport report = Run();

    EXPECT_EQ(report.client.message.body, ServerPage) << "the pipeline drops the filter";
    // One failing answer and no second one: after the failed chunk the filter is not called for
    // the end of the data either.
    EXPECT_THAT(Traces("answered 0x80000221"), SizeIs(1));
}

TEST_F(ResponseFilterTest, HandsALateDetectionThatTheBrowserDidNotBlockToTheHost)
{
    // Chunk 99 never comes in a page of one chunk, and a session that does not want the body lets
    // it pass. The page is therefore with the client before the verdict exists.
    CloudAnswers(PhishingUrl, CloudPhishing, 99, false);
    dispatchers.BrowserBlocks(false);
    RegisterForMonitor(Everything, &blockPages);
    EXPECT_EQ(Run(Phishing()).client.message.body, ServerPage);

    // Delivers the open verdict after the exchange. The dispatcher is tried first, and as the
    // browser does not block, the message goes to the host and the event reads "not blocked".
    EXPECT_EQ(sessions.AnswerLate(), oxa::result::Ok);

    EXPECT_EQ(dispatchers.BlockEvents(), 1U);
    const auto sent = drovan.Sent();
    ASSERT_THAT(sent, SizeIs(1));
    EXPECT_EQ(sent.front().messageClass, LateDetectionMessageClass);
    EXPECT_THAT(sink.Events(), ElementsAre(Detection("not blocked", PhishingUrl, DetectSource::Cloud)));
}

TEST_F(ResponseFilterTest, GivesTheDispatcherAnInvalidUrlByteAsAReplacementCharacter)
{
    RegisterByClassId();
    Exchange exchange;
    // 0xC3 opens a two-byte UTF-8 sequence, but "(" cannot continue one. Only the broken byte is
    // replaced and the "(" has to survive. As "(" is no hexadecimal digit, it also ends the escape
    // in the literal.
    exchange.url = "http://www.example.org/\xC3(";

    Run(exchange);

    // A URL that is not valid UTF-8 is no reason to refuse the session; the filter is created as
    // usual.
    EXPECT_THAT(responseProbe.Answers(), ElementsAre(pipeline::FilterCreated));
    EXPECT_THAT(dispatchers.MadeFor(), ElementsAre("http://www.example.org/<U+FFFD>( 4100"));
}

} // namespace
} // namespace wz::tests::anti_phishing_filters
