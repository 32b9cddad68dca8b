// The anti-banner request filter inside the stand-in pipeline: which requests it looks at, what it
// asks the analyzer, how each verdict ends the request and reaches the event sink, the stub that
// stands in for an advertisement, its traces, and what a failing step leaves behind.
#include "filter_test_host.h"
#include "tests/support/pattern_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace wz::tests::anti_banner {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Also the address of a default Run: the test without a verdict passes no URL and expects this one
// in the trace.
constexpr const char* AdUrl = "http://ads.example.net/b.png";
constexpr const char* PageUrl = "http://www.example.org/";
constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);
constexpr std::uint32_t Info = 700;
// Body sizes in bytes of the two non-empty stubs. The tests compare the length and the content
// type, not the bytes themselves.
constexpr std::size_t GifSize = 43;
constexpr std::size_t FlashSize = 37;

// The usual blocking verdict. The stub test uses another source on purpose, to see that the
// verdict it gives is the one passed on.
constexpr Verdict Blocking{VerdictSource::DataBase, VerdictReason::BlackRequestUrl};

class Filter : public AntiBannerHost
{
protected:
    // gtest builds a new fixture for each test, so every test starts with the filter factory
    // registered before its first Run.
    Filter()
    {
        Register();
    }
};

// What the server and the client got, and what the pipeline was told.
bool Blocked(const host::ExchangeReport& report)
{
    // A block is more than a decision: this filter must have answered on the request side, the
    // server must not have seen even the header, and the client must hold a complete reply.
    return report.decision == host::Decision{host::Side::Request, host::DecisionKind::Answer, ProbeFilterId} &&
           !report.server.headerArrived && report.client.complete;
}

bool Passed(const host::ExchangeReport& report)
{
    // The body is compared so that a stub sent in place of the server's reply does not count as
    // passed. This is not the negation of Blocked: an exchange cut off halfway is neither, which
    // is why tests check both.
    return !report.decision && report.server.complete && report.client.complete &&
           report.client.message.body == "content";
}

struct Admission
{
    const char* method;
    // The table uses 0 and 1, and the printed name shows a non-zero value as "trusted".
    std::uint32_t flags;
    bool admitted;
};

void PrintTo(const Admission& admission, std::ostream* out)
{
    *out << admission.method << (admission.flags != 0 ? " trusted" : "");
}

class FilterAdmission : public Filter, public ::testing::WithParamInterface<Admission>
{};

// The method alone decides; the host's trust in a URL does not exempt it from the lists.
TEST_P(FilterAdmission, LooksAtTheMethodsThatCarryContentWhateverTheHostTrusts)
{
    const Admission& admission = GetParam();
    // The analyzer would block anything it is asked about, so an admitted request must end blocked
    // and an ignored one must get through. The outcome then shows whether the filter took part.
    analyzer.Answer(oxa::result::Ok, Blocking);

    const auto report = Run({.method = admission.method, .flags = admission.flags});

    // The answer is given once per request: FilterCreated for a method that is looked at,
    // SessionIgnored for the rest.
    EXPECT_THAT(probe.answers.All(),
                ElementsAre(admission.admitted ? pipeline::FilterCreated : pipeline::SessionIgnored));
    EXPECT_EQ(analyzer.questions.Count(), admission.admitted ? 1U : 0U);
    EXPECT_EQ(Blocked(report), admission.admitted);
}

// The rows "get" and "Post" show that the method is matched without regard to case. Flag 1 changes
// nothing either way: GET stays admitted and HEAD stays ignored.
const Admission Admissions[] = {
    {"GET", 0, true},      {"get", 0, true},      {"Post", 0, true},    {"PUT", 0, true},
    {"PATCH", 0, true},    {"GET", 1, true},      {"POST", 1, true},    {"HEAD", 0, false},
    {"OPTIONS", 0, false}, {"CONNECT", 0, false}, {"DELETE", 0, false}, {"HEAD", 1, false},
};

INSTANTIATE_TEST_SUITE_P(Methods, FilterAdmission, ::testing::ValuesIn(Admissions));

struct RequestCase
{
    const char* name;
    host::HeaderFields fields;
    // An empty string stands for a header that is missing as well as for one sent empty; the rows
    // "none" and "empty" expect the same question.
    const char* referer;
    const char* contentType;
    bool isXmlHttpRequest;
};

void PrintTo(const RequestCase& request, std::ostream* out)
{
    *out << request.name;
}

class RequestFacts : public Filter, public ::testing::WithParamInterface<RequestCase>
{};

TEST_P(RequestFacts, ReachTheAnalyzerAsTheClientSentThem)
{
    Run({.url = AdUrl, .fields = GetParam().fields});

    // One question for the request, with the header values unchanged and the security identifier
    // of the process that sent it. The identifier comes from the process id, not from the request.
    EXPECT_THAT(
        analyzer.questions.All(),
        ElementsAre(AnalyzerQuestion{AdUrl, GetParam().referer, GetParam().contentType, GetParam().isXmlHttpRequest,
                                     std::vector<std::uint8_t>(BrowserSid.begin(), BrowserSid.end())}));
}

// Header names are matched without regard to case. The X-Requested-With value is too, but only as
// a whole: "XMLHTTPREQUEST" counts, while a leading space or a trailing "2" makes it an ordinary
// request.
std::vector<RequestCase> RequestCases()
{
    return {
        {"all",
         {{"Referer", PageUrl}, {"Content-Type", "text/css; charset=utf-8"}, {"X-Requested-With", "XMLHttpRequest"}},
         PageUrl,
         "text/css; charset=utf-8",
         true},
        {"lower", {{"referer", PageUrl}, {"x-requested-with", "xmlhttprequest"}}, PageUrl, "", true},
        {"upper", {{"X-Requested-With", "XMLHTTPREQUEST"}}, "", "", true},
        {"none", {}, "", "", false},
        {"empty", {{"Referer", ""}, {"X-Requested-With", ""}}, "", "", false},
        {"leading", {{"X-Requested-With", " XMLHttpRequest"}}, "", "", false},
        {"trailing", {{"X-Requested-With", "XMLHttpRequest2"}}, "", "", false},
        {"other", {{"X-Requested-With", "ShockwaveFlash"}}, "", "", false},
    };
}

INSTANTIATE_TEST_SUITE_P(Headers, RequestFacts, ::testing::ValuesIn(RequestCases()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(Filter, WithoutAVerdictTheRequestGoesOnUnreported)
{
    // False is a success code that means the analyzer has no opinion, so it must not be treated as
    // a failure or as a verdict.
    analyzer.Answer(oxa::result::False);

    const auto report = Run({.fields = {}});

    EXPECT_TRUE(Passed(report));
    // The filter is still created; having no verdict differs from ignoring the session.
    EXPECT_THAT(probe.answers.All(), ElementsAre(pipeline::FilterCreated));
    // The sink hears of verdicts only, so a request without one leaves no event.
    EXPECT_THAT(eventSink.events.All(), IsEmpty());
    EXPECT_THAT(FilterRecordsWith("url = "),
                ElementsAre(host::TraceRecord{
                    Info, "url = http://ads.example.net/b.png to be skipped due Analyzer's decision"}));
}

struct VerdictCase
{
    oxa::result_t code;
    Verdict verdict;
    // The expected outcome is written out for each row and not computed, so the table does not
    // repeat the rule it tests.
    bool blocked;
};

// The enums are printed as numbers because some rows hold values for which the table has no name.
void PrintTo(const VerdictCase& testCase, std::ostream* out)
{
    *out << testCase.code << " {" << static_cast<std::uint32_t>(testCase.verdict.source) << ", "
         << static_cast<std::uint32_t>(testCase.verdict.reason) << '}';
}

class Verdicts : public Filter, public ::testing::WithParamInterface<VerdictCase>
{};

// Only BlackRequestUrl blocks, whatever its source; every verdict is reported.
TEST_P(Verdicts, BlockOnTheBlackReasonAloneAndAreAllReported)
{
    analyzer.Answer(GetParam().code, GetParam().verdict);

    // The Referer is UTF-8: the bytes c3 a9 are the one character U+00E9. The sink receives
    // UTF-16, so the two bytes must become a single code unit. The hex escape ends at the "t",
    // which is not a hex digit.
    const auto report = Run({.url = AdUrl, .fields = {{"Referer", "http://www.example.org/\xc3\xa9t\xc3\xa9"}}});

    EXPECT_THAT(probe.answers.All(), ElementsAre(pipeline::FilterCreated));
    EXPECT_EQ(Blocked(report), GetParam().blocked);
    EXPECT_EQ(Passed(report), !GetParam().blocked);
    // Exactly one event, also for the row whose source and reason are both Undefined. The process
    // id comes along so the sink can tell who sent the request.
    EXPECT_THAT(eventSink.events.All(),
                ElementsAre(SinkEvent{AdUrl, u"http://www.example.org/\u00e9t\u00e9", GetParam().verdict, BrowserPid}));
}

// Source and Reason make enum values out of bare numbers, for the rows that go beyond the named
// ones.
constexpr auto Source = [](std::uint32_t value) { return static_cast<VerdictSource>(value); };
constexpr auto Reason = [](std::uint32_t value) { return static_cast<VerdictReason>(value); };

// Compare the two rows with bare numbers: source 7 with BlackRequestUrl blocks, while DataBase
// with reason 6 does not. An unfamiliar reason lets the request through, and an unfamiliar source
// has no say.
constexpr VerdictCase VerdictCases[] = {
    {oxa::result::Ok, {VerdictSource::Undefined, VerdictReason::Undefined}, false},
    {oxa::result::Ok, {VerdictSource::UserLists, VerdictReason::WhiteDomain}, false},
    {oxa::result::Ok, {VerdictSource::UserLists, VerdictReason::WhiteRequestUrl}, false},
    {oxa::result::Ok, {VerdictSource::UserLists, VerdictReason::BlackRequestUrl}, true},
    {oxa::result::Ok, {VerdictSource::DataBase, VerdictReason::WhiteWebPage}, false},
    {oxa::result::Ok, {VerdictSource::DataBase, VerdictReason::PartnerWebPage}, false},
    {oxa::result::Ok, {VerdictSource::DataBase, VerdictReason::WhiteRequestUrl}, false},
    {oxa::result::Ok, {VerdictSource::DataBase, VerdictReason::BlackRequestUrl}, true},
    {oxa::result::Ok, {Source(7), VerdictReason::BlackRequestUrl}, true},
    {oxa::result::Ok, {VerdictSource::DataBase, Reason(6)}, false},
    // Any success but 1 is a verdict.
    {2, {VerdictSource::DataBase, VerdictReason::BlackRequestUrl}, true},
};

INSTANTIATE_TEST_SUITE_P(Pairs, Verdicts, ::testing::ValuesIn(VerdictCases));

TEST_F(Filter, TracesEachVerdictWithTheRequest)
{
    analyzer.Answer(oxa::result::Ok, Blocking);

    Run({.url = AdUrl,
         .fields = {{"Referer", PageUrl}, {"Content-Type", "image/png"}, {"X-Requested-With", "XMLHttpRequest"}}});

    // The expected text starts at "url = ", although the raw record begins with the filter's
    // prefix, so FilterRecordsWith gives the text after it. The part called "request method" shows
    // XMLHttpRequest here and not the HTTP method.
    EXPECT_THAT(FilterRecordsWith("url = "),
                ElementsAre(host::TraceRecord{Info, "url = http://ads.example.net/b.png, referer = "
                                                    "http://www.example.org/, contentType = image/png, request "
                                                    "method = XMLHttpRequest, verdict = {source: DataBase, reason: "
                                                    "BlackRequestUrl}"}));
    // Written in addition to the verdict record when the request is blocked. The leading space is
    // part of the message and follows the tab that ends the prefix.
    EXPECT_THAT(FilterRecordsWith("Banner"),
                ElementsAre(host::TraceRecord{Info, " Banner: http://ads.example.net/b.png is blocked"}));
}

struct StubCase
{
    const char* url;
    const char* contentType;
    // Zero is a valid size: the script stub is a complete reply with an empty body.
    std::size_t size;
};

void PrintTo(const StubCase& stub, std::ostream* out)
{
    *out << stub.url;
}

class Stubs : public Filter, public ::testing::WithParamInterface<StubCase>
{};

// The client gets a cacheable stub of the kind its page expects, in the client's culture.
TEST_P(Stubs, StandInForTheAdvertisement)
{
    // The source differs from that of Blocking, so the question recorded by the stub service
    // proves that this very verdict reached it.
    const Verdict verdict{VerdictSource::UserLists, VerdictReason::BlackRequestUrl};
    analyzer.Answer(oxa::result::Ok, verdict);

    const auto report = Run({.url = GetParam().url});

    // Fatal, because the checks below read the client's message and would say nothing useful about
    // a request that was not blocked.
    ASSERT_TRUE(Blocked(report));
    EXPECT_EQ(report.client.message.startLine, "HTTP/1.1 200 OK");
    const std::string* contentType = host::FindField(report.client.message.fields, "Content-Type");
    // Stops before the pointer is followed when the stub carries no Content-Type.
    ASSERT_NE(contentType, nullptr);
    EXPECT_EQ(*contentType, GetParam().contentType);
    EXPECT_EQ(report.client.message.body.size(), GetParam().size);
    // The culture is asked once and belongs to the browser process, not to the process that runs
    // the filter.
    EXPECT_THAT(responseServices.cultures.All(), ElementsAre(BrowserCulture));
    EXPECT_THAT(responseServices.stubs->questions.All(), ElementsAre(StubQuestion{GetParam().url, verdict}));
}

// The kind follows the extension in the path, whatever its case and without the query: "b.SWF?x=1"
// still gets the Flash stub.
INSTANTIATE_TEST_SUITE_P(Urls, Stubs,
                         ::testing::Values(StubCase{"http://ads.example.net/b.png", "image/gif", GifSize},
                                           StubCase{"http://ads.example.net/b.SWF?x=1", "application/x-shockwave-flash",
                                                    FlashSize},
                                           StubCase{"http://ads.example.net/ad.js", "text/javascript", 0}));

// Each filter numbers itself from one module-wide counter; its records carry its prefix.
TEST_F(Filter, NumbersItsFiltersInTheirTracePrefixes)
{
    Run();
    Run();

    std::vector<std::uint32_t> created;
    std::vector<std::uint32_t> destroyed;
    for (const auto& record : core.tracer.Records()) {
        const std::string_view text(record.text);
        const std::size_t tab = text.find('\t');
        // Other records are passed over. A filter's record starts with "filter:", then its number,
        // then a tab; rfind with position 0 tests only the start of the text.
        if (text.rfind("filter:", 0) != 0 || tab == std::string_view::npos) {
            continue;
        }
        const std::string_view rest = text.substr(tab + 1);
        if (rest != " filter is created" && rest != " filter is destroyed") {
            continue;
        }
        EXPECT_EQ(record.level, Info);
        // "filter:" takes up positions 0 to 6. In "filter:12" followed by a tab, the tab is at 9,
        // so the number is the 9 - 7 = 2 characters from position 7, giving 12.
        const std::uint32_t number = static_cast<std::uint32_t>(std::stoul(std::string(text.substr(7, tab - 7))));
        (rest == " filter is created" ? created : destroyed).push_back(number);
    }
    // Fatal, since the next line reads both elements.
    ASSERT_EQ(created.size(), 2U);
    // Only the difference is fixed: the counter is shared by the whole module, so tests that ran
    // earlier in the same process have already moved it on.
    EXPECT_EQ(created[1], created[0] + 1);
    // Each filter is destroyed once and in the order of creation, because the first request is
    // over before the second begins.
    EXPECT_EQ(destroyed, created);
    const auto& records = core.tracer.Records();
    // Reads as an implication: a record that mentions a URL must start with a filter's prefix, and
    // other records may look as they like.
    EXPECT_TRUE(std::all_of(records.begin(), records.end(), [](const host::TraceRecord& record) {
        return record.text.find("url = ") == std::string::npos || record.text.rfind("filter:", 0) == 0;
    }));
}

TEST_F(Filter, WantsNoBody)
{
    // Must be set before Run, or the probe would have no filter left to call once the request is
    // over.
    probe.keepFilter = true;
    Run();

    ASSERT_TRUE(probe.lastFilter);
    // The null data shows that the refusal does not depend on what is delivered.
    EXPECT_EQ(probe.lastFilter->OnData(nullptr), oxa::result::NotImplemented);
    EXPECT_EQ(probe.lastFilter->OnEndOfData(), oxa::result::NotImplemented);
}

// What stands of a request whose filter failed.
enum class Left : std::uint8_t
{
    Blocked,
    Passed,
};

struct FailureCase
{
    const char* name;
    // Sets the failure up in the fixture.
    void (*arrange)(Filter&);
    Verdict verdict;
    std::uint32_t processId;
    // What CreateFilter returns to the pipeline, as the probe recorded it.
    oxa::result_t answer;
    Left left;
    // Counts the calls that reached the sink, including one the sink itself then failed.
    std::size_t events;
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

class FailingSteps : public Filter, public ::testing::WithParamInterface<FailureCase>
{};

// A failing step fails CreateFilter with its code; what was decided before it stands.
TEST_P(FailingSteps, AnswerTheirCodeAndLeaveWhatWasDecided)
{
    const FailureCase& failure = GetParam();
    // The answer is set before the failure is arranged because FailAnalyzer replaces it; in the
    // opposite order the verdict would overwrite the injected failure.
    analyzer.Answer(oxa::result::Ok, failure.verdict);
    failure.arrange(*this);

    const auto report = Run({.processId = failure.processId});

    // A single answer: a failing step is not tried again for the same request.
    EXPECT_THAT(probe.answers.All(), ElementsAre(failure.answer));
    EXPECT_EQ(Blocked(report), failure.left == Left::Blocked);
    EXPECT_EQ(Passed(report), failure.left == Left::Passed);
    EXPECT_EQ(eventSink.events.Count(), failure.events);
}

// A verdict that does not block but is still reported, for the failures on the way of a request
// that goes on.
constexpr Verdict Passing{VerdictSource::DataBase, VerdictReason::WhiteRequestUrl};

// For the row whose failure comes from its process id alone. The test calls arrange without
// checking it, so the pointer must not be null.
void FailNothing(Filter& /*test*/)
{}
void FailAnalyzer(Filter& test)
{
    // Replaces the verdict set by the test, so the analyzer fails instead of answering.
    test.analyzer.Answer(HostFailure);
}
void FailSink(Filter& test)
{
    test.eventSink.failure = HostFailure;
}
void FailResponseService(Filter& test)
{
    test.responseServices.failure = HostFailure;
}
void FailStub(Filter& test)
{
    // Here the response service itself is found and works; the failure comes one step later, from
    // the stub provider it hands out.
    test.responseServices.stubs->failure = HostFailure;
}
void FailMessageFactory(Filter& test)
{
    test.pipeline.Fail(host::HostCall::CreateMessage, HostFailure);
}
void FailSetResponse(Filter& test)
{
    test.pipeline.Fail(host::HostCall::SetResponse, HostFailure);
}
void FailLetGo(Filter& test)
{
    test.pipeline.Fail(host::HostCall::LetGo, HostFailure);
}

// The rows show the order of the steps. When getting or setting the response fails, the request
// passes with 0 events, so the sink is told only after the response is set. When the sink then
// fails, the block already stands: Blocked with 1 event, even though CreateFilter returns the
// sink's code.
constexpr FailureCase FailureCases[] = {
    {"analyzer", FailAnalyzer, {}, BrowserPid, HostFailure, Left::Passed, 0},
    {"unknownProcess", FailNothing, Blocking, StrangerPid, oxa::result::NotFound, Left::Passed, 0},
    {"sinkAfterBlock", FailSink, Blocking, BrowserPid, HostFailure, Left::Blocked, 1},
    {"sinkAfterPass", FailSink, Passing, BrowserPid, HostFailure, Left::Passed, 1},
    {"responseService", FailResponseService, Blocking, BrowserPid, HostFailure, Left::Passed, 0},
    {"stub", FailStub, Blocking, BrowserPid, HostFailure, Left::Passed, 0},
    {"messageFactory", FailMessageFactory, Blocking, BrowserPid, HostFailure, Left::Passed, 0},
    {"setResponse", FailSetResponse, Blocking, BrowserPid, HostFailure, Left::Passed, 0},
    // Letting the request go on is all the filter can do; a refusal changes nothing.
    {"letGo", FailLetGo, Passing, BrowserPid, pipeline::FilterCreated, Left::Passed, 1},
};

// gtest builds the test names from these strings, which must therefore be unique and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Steps, FailingSteps, ::testing::ValuesIn(FailureCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The factory's boundary traces the failure, without a filter's prefix.
TEST_F(Filter, AFailureIsTracedWhereItHappened)
{
    analyzer.Answer(HostFailure);

    Run();

    // Looks through all the tracer's records, since this one is written at the factory's boundary.
    // The pattern leaves the line number open, so edits to the filter's source do not break the
    // test.
    EXPECT_THAT(core.tracer.Records(),
                ::testing::Contains(::testing::AllOf(
                    ::testing::Field(&host::TraceRecord::level, 300U),
                    ::testing::Field(
                        &host::TraceRecord::text,
                        wz::test::MatchesPattern("CheckResultFailedException - 0x80000221 "
                                                 "\\(Operation timeout\\)\\. At "
                                                 "facade_desktop/anti_banner/facade/filter\\.cpp\\([0-9]+\\) ")))));
}

// Pipeline threads share the factory, the analyzer and the sink.
TEST_F(Filter, ServesRequestsOnSeveralThreadsAtOnce)
{
    constexpr std::size_t Threads = 4;
    constexpr std::size_t RequestsEach = 25;
    // Set before the threads start; from then on they only read the shared answer.
    analyzer.Answer(oxa::result::Ok, Blocking);

    std::vector<std::thread> threads;
    threads.reserve(Threads);
    // Full size from the start, so the vector never moves while threads write. Each thread touches
    // its own element, which needs no lock.
    std::vector<std::size_t> blocked(Threads, 0);
    for (std::size_t thread = 0; thread < Threads; ++thread) {
        // The thread number is captured by value because the loop goes on changing its variable.
        // The rest is captured by reference, which holds because the threads are joined before
        // these locals go.
        threads.emplace_back([&, thread] {
            for (std::size_t request = 0; request < RequestsEach; ++request) {
                const std::string url =
                    "http://ads.example.net/" + std::to_string(thread) + "/" + std::to_string(request) + ".png";
                blocked[thread] += Blocked(Run({.url = url})) ? 1 : 0;
            }
        });
    }
    // Joining comes before the checks, as it makes the other threads' writes visible here and ends
    // their use of the fixture.
    for (auto& thread : threads) {
        thread.join();
    }

    // Each of the 4 slots must read 25, so a single request that slipped through shows up,
    // together with the thread it ran on.
    EXPECT_EQ(blocked, std::vector<std::size_t>(Threads, RequestsEach));
    // 4 * 25 = 100 events: none lost and none reported twice under concurrent calls.
    EXPECT_EQ(eventSink.events.Count(), Threads * RequestsEach);
}

} // namespace
} // namespace wz::tests::anti_banner
