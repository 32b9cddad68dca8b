/*
 * Drives whole HTTP exchanges through the host's pipeline with scripted filters and checks what
 * the server and the client get, what the filters are asked, and which decision the report names.
 * A test registers filters with hooks, then calls RunOnce or steps an exchange by hand: Begin, the
 * client's chunks and end, the server's header, chunks and end. The filters write to the shared
 * m_log, whose order of entries is the main evidence. Hooks run inside those steps, so an action
 * such as a block takes effect before the chunk at hand goes on. Later tests cover registration,
 * forced failures, TLS decisions, links and published services.
 */
#include "host/http_pipeline.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "pipeline_fakes.h"
#include "traffic_processing/custom_url_processor.h"
#include "traffic_processing/http_pipeline.h"
#include "traffic_processing/ssl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace pipeline_test {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Optional;
using wz::host::Decision;
using wz::host::DecisionKind;
using wz::host::HostCall;
using wz::host::HttpMessageText;
using wz::host::PartyView;
using wz::host::Side;
namespace ssl = traffic_processing::protocollers::ssl;
namespace url_processor = traffic_processing::protocollers::http::custom_url_processor;

// The status words that Block and Replace write through their out parameter. SetResponse has no
// such word and answers with a result code, so tests that act late compare it with InvalidState
// instead of TooLate.
constexpr std::uint32_t Done = 0;
constexpr std::uint32_t TooLate = 1;
// The trace texts expected below spell this code as 0x80000072, so another code here means
// changing those strings too.
constexpr oxa::result_t Failure = oxa::result::UnknownException;
constexpr std::size_t MiB = std::size_t{1024} * 1024;
// The start line tells the parties' messages apart: RequestLine and OkLine belong to the fixture's
// own request and response, and ForbiddenLine to a page that a filter put in their place.
constexpr const char* RequestLine = "GET http://www.example.org/page HTTP/1.1";
constexpr const char* OkLine = "HTTP/1.1 200 OK";
constexpr const char* ForbiddenLine = "HTTP/1.1 403 Forbidden";

// Keeps the order of the entries that stay. An empty text is found in every string, so it would
// drop all entries.
std::vector<std::string> Without(const std::vector<std::string>& entries, std::string_view text)
{
    std::vector<std::string> kept;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(kept),
                 [text](const std::string& entry) { return entry.find(text) == std::string::npos; });
    return kept;
}

// An entry stays if it contains at least one of the texts. The log order is kept, so the result
// shows how two kinds of events alternate. With no texts the result is empty.
std::vector<std::string> Containing(const std::vector<std::string>& entries, std::vector<std::string_view> texts)
{
    std::vector<std::string> kept;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(kept), [&](const std::string& entry) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](std::string_view text) { return entry.find(text) != std::string::npos; });
    });
    return kept;
}

class PipelineTest : public PipelineFixture
{
protected:
    // Puts the level in front of each text, as in "500 HTTP pipeline: ...", so one string
    // comparison checks both the level and the wording.
    std::vector<std::string> TraceTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_core.tracer.Records()) {
            texts.push_back(std::to_string(record.level) + ' ' + record.text);
        }
        return texts;
    }
};

// The order words 5, 1 and 5 give the order 2, 1, 3: the lowest word goes first, and the tie
// between 1 and 3 goes to the earlier registration. A chunk passes all three filters before the
// next chunk is shown to the first one.
TEST_F(PipelineTest, AsksFiltersByOrderWordThenByRegistrationAndEndsEvenAnEmptyBody)
{
    RegisterBoth(1, {}, {}, 5);
    RegisterBoth(2, {}, {}, 1);
    RegisterBoth(3, {}, {}, 5);

    // The second list is the response body. It has no chunks, yet the response filters must still
    // get their end and the client a complete message.
    const auto report = RunOnce({"q1", "q2"}, {});

    EXPECT_THAT(Without(m_log.Entries(), "released"),
                ElementsAre("request 2 create", "request 1 create", "request 3 create", "request 2 data q1",
                            "request 1 data q1", "request 3 data q1", "request 2 data q2", "request 1 data q2",
                            "request 3 data q2", "request 2 end", "request 1 end", "request 3 end", "response 2 create",
                            "response 1 create", "response 3 create", "response 2 end", "response 1 end",
                            "response 3 end"));
    EXPECT_EQ(report.server.message.startLine, RequestLine);
    EXPECT_EQ(report.server.message.body, "q1q2");
    EXPECT_TRUE(report.server.complete);
    EXPECT_EQ(report.client.message.startLine, OkLine);
    EXPECT_TRUE(report.client.complete);
    EXPECT_FALSE(report.decision);
}

// Four filters stop taking data in four ways, and filter 5 shows that the exchange goes on around
// them: it gets q1, q2 and the end. The bodies reach both parties whole, so leaving the data early
// costs the exchange nothing.
TEST_F(PipelineTest, EndsAFiltersDataOnLetGoOrNotImplementedAndDropsAFailingFilterAlone)
{
    // After LetGo the filter gets neither q2 nor the end. It is still kept until the exchange
    // ends, as its released entry comes last with those of 2 and 5.
    RegisterBoth(1, {.data = [](auto& session, const std::string&) { return ControllerOf(session)->LetGo(); }});
    // Has the same effect as LetGo. It is not treated as a failure: nothing is traced for filter
    // 2.
    RegisterBoth(2, {.data = [](auto&, const std::string&) { return oxa::result::NotImplemented; }});
    // A failure drops the filter at once: its released entry stands before filter 5 is shown the
    // same chunk. This is the one case here that leaves a trace.
    RegisterBoth(3, {.data = [](auto&, const std::string&) { return Failure; }});
    // With this answer the registration takes no part: the log shows its create entry but no data,
    // no end and no released entry, and nothing is traced.
    RegisterBoth(4, {.create = [](auto&) { return pipeline::SessionIgnored; }});
    RegisterBoth(5);

    const auto report = RunOnce();

    EXPECT_THAT(m_log.Of("request"),
                ElementsAre("request 1 create", "request 2 create", "request 3 create", "request 4 create",
                            "request 5 create", "request 1 data q1", "request 2 data q1", "request 3 data q1",
                            "request 3 released", "request 5 data q1", "request 5 data q2", "request 5 end",
                            "request 1 released", "request 2 released", "request 5 released"));
    EXPECT_THAT(
        TraceTexts(),
        ElementsAre("500 HTTP pipeline: request filter 0x3: OnData answered 0x80000072; the filter is dropped"));
    EXPECT_EQ(report.server.message.body, "q1q2");
    EXPECT_TRUE(report.server.complete);
    EXPECT_EQ(report.client.message.body, "r1r2");
    EXPECT_TRUE(report.client.complete);
}

// One exchange has one decision. The response filter of registration 1 blocks first, and the two
// actions that follow, one of them through another registration's session, are refused with
// TooLate.
TEST_F(PipelineTest, TheFirstDecisionStandsThoughItsFilterFailsAndLaterActionsComeTooLate)
{
    std::vector<std::uint32_t> statuses;
    oxa::objptr_t<pipeline::IRequestFilterSession> other;
    RegisterBoth(1, {}, {.create = [&](auto& session) {
                     // The order of these calls gives the expected Done, TooLate, TooLate.
                     // Swapping the first two would make the replace win and the decision name
                     // Replace.
                     statuses.push_back(BlockOf(session));
                     statuses.push_back(ReplaceOf(session, Page(session).Get()));
                     statuses.push_back(BlockOf(*other));
                     // The failure comes after the block was decided. It is traced, but it does
                     // not take the decision back.
                     return Failure;
                 }});
    RegisterBoth(2, {.create = [&](auto& session) {
                     // Request filters are created before response filters, so this pointer is set
                     // by the time the hook above uses it, although this registration comes
                     // second.
                     other = oxa::objptr_t<pipeline::IRequestFilterSession>(&session);
                     return oxa::result_t{0};
                 }});

    const auto report = RunOnce();

    EXPECT_THAT(statuses, ElementsAre(Done, TooLate, TooLate));
    EXPECT_EQ(report.decision, (Decision{Side::Response, DecisionKind::Block, 1}));
    // The decision fell while filters were being created, so the response filter of registration 2
    // is no longer asked.
    EXPECT_THAT(m_log.Of("response 2"), IsEmpty());
    EXPECT_FALSE(report.client.headerArrived);
    EXPECT_TRUE(report.client.cut);
    EXPECT_TRUE(report.ended);
    EXPECT_THAT(TraceTexts(), ElementsAre("500 HTTP pipeline: response filter 0x1: CreateFilter answered "
                                          "0x80000072; it takes no part"));
}

// Filter 2 fails to be created on both sides. Filters 1 and 3 see both bodies whole, and there is
// one trace for each side. The wording differs from that of a filter that fails later: it "takes
// no part" instead of being "dropped".
TEST_F(PipelineTest, AFailedCreateFilterTakesNoPartAndTheOthersGoOn)
{
    RegisterBoth(1);
    RegisterBoth(2, {.create = [](auto&) { return Failure; }}, {.create = [](auto&) { return Failure; }});
    RegisterBoth(3);

    const auto report = RunOnce();

    EXPECT_THAT(Without(m_log.Entries(), "released"),
                ElementsAre("request 1 create", "request 2 create", "request 3 create", "request 1 data q1",
                            "request 3 data q1", "request 1 data q2", "request 3 data q2", "request 1 end",
                            "request 3 end", "response 1 create", "response 2 create", "response 3 create",
                            "response 1 data r1", "response 3 data r1", "response 1 data r2", "response 3 data r2",
                            "response 1 end", "response 3 end"));
    EXPECT_THAT(TraceTexts(),
                ElementsAre("500 HTTP pipeline: request filter 0x2: CreateFilter answered 0x80000072; it takes no part",
                            "500 HTTP pipeline: response filter 0x2: CreateFilter answered 0x80000072; it takes no "
                            "part"));
    EXPECT_EQ(report.server.message.body, "q1q2");
    EXPECT_TRUE(report.server.complete);
    EXPECT_EQ(report.client.message.body, "r1r2");
    EXPECT_TRUE(report.client.complete);
    EXPECT_FALSE(report.decision);
}

// The values serve as indexes into the kinds array in WorksAsLongAsItIsInTime, so their order must
// match that array.
enum class Act : std::uint8_t
{
    Block,
    Replace,
    Answer,
};

// The callback from which ActingHooks performs the action. The first chunk is still held by the
// filter while its callback runs, so FirstChunk counts as before the first byte.
enum class Moment : std::uint8_t
{
    Create,
    FirstChunk,
    SecondChunk,
    End,
    // After the client's last byte, through a session kept from the exchange. The last byte and
    // the exchange's end are one step: there is no moment between them to act in.
    Late,
};

// What the client has when the exchange is over; ExpectClient turns a value into checks.
// AllThenCut means that all bytes arrived but the end did not.
enum class ClientGets : std::uint8_t
{
    Nothing,
    FirstChunkThenCut,
    AllThenCut,
    Original,
    Page,
};

// The server's side of the same question. NotAsked has no cut either, since there was no request
// under way that could be broken off.
enum class ServerGets : std::uint8_t
{
    NotAsked,
    FirstChunkThenCut,
    AllThenCut,
    Request,
    Page,
};

// One row of the action table: who acts, how and when, what the action answers, and what both
// parties have afterwards.
struct ActionCase
{
    // Becomes the name of the test, so it must be unique in the table and consist of letters,
    // digits or underscores.
    const char* name;
    // The status that Block or Replace writes, or what SetResponse answers.
    std::int64_t outcome;
    // Chooses which of the two filters of registration 7 gets the acting hooks; the other one gets
    // default hooks.
    Side side;
    Act act;
    Moment moment;
    ClientGets client;
    ServerGets server;
    // True if the report must name filter 7 as the one that decided. A refused action must leave
    // the report without a decision.
    bool decided;
};

// Widened to 64 bits to stand in the same column as the status words. Perform returns the same
// type for both kinds of answer.
constexpr std::int64_t InvalidState = oxa::result::InvalidState;

// The rows follow a few rules. A block works until the last byte has gone. A replace works until
// the first byte of that side's message has gone. An answer works while the client has nothing, so
// RequestAnswerMidway still succeeds: it acts on q2, the server has q1 and is cut, and the client
// gets the page. ResponseBlockAfterTheFirstChunkWent acts on r2, so the client has r1 and is then
// cut.
const ActionCase ActionCases[] = {
    {"ResponseBlockBeforeAnything", Done, Side::Response, Act::Block, Moment::Create, ClientGets::Nothing,
     ServerGets::Request, true},
    {"ResponseBlockAfterTheFirstChunkWent", Done, Side::Response, Act::Block, Moment::SecondChunk,
     ClientGets::FirstChunkThenCut, ServerGets::Request, true},
    {"ResponseBlockAtTheEnd", Done, Side::Response, Act::Block, Moment::End, ClientGets::AllThenCut,
     ServerGets::Request, true},
    {"ResponseBlockAfterTheLastByte", TooLate, Side::Response, Act::Block, Moment::Late, ClientGets::Original,
     ServerGets::Request, false},
    {"ResponseReplaceBeforeTheFirstByte", Done, Side::Response, Act::Replace, Moment::FirstChunk, ClientGets::Page,
     ServerGets::Request, true},
    {"ResponseReplaceAfterTheFirstByte", TooLate, Side::Response, Act::Replace, Moment::SecondChunk,
     ClientGets::Original, ServerGets::Request, false},
    {"ResponseAnswer", oxa::result::Ok, Side::Response, Act::Answer, Moment::Create, ClientGets::Page,
     ServerGets::Request, true},
    {"ResponseAnswerAfterTheFirstByte", InvalidState, Side::Response, Act::Answer, Moment::SecondChunk,
     ClientGets::Original, ServerGets::Request, false},
    {"RequestBlockBeforeTheServer", Done, Side::Request, Act::Block, Moment::Create, ClientGets::Nothing,
     ServerGets::NotAsked, true},
    {"RequestBlockMidway", Done, Side::Request, Act::Block, Moment::SecondChunk, ClientGets::Nothing,
     ServerGets::FirstChunkThenCut, true},
    {"RequestBlockAtTheEnd", Done, Side::Request, Act::Block, Moment::End, ClientGets::Nothing, ServerGets::AllThenCut,
     true},
    {"RequestBlockAfterTheLastByte", TooLate, Side::Request, Act::Block, Moment::Late, ClientGets::Original,
     ServerGets::Request, false},
    // The request filter registered with mode 0: the descriptor's second word limits nothing.
    {"RequestReplace", Done, Side::Request, Act::Replace, Moment::Create, ClientGets::Original, ServerGets::Page, true},
    {"RequestReplaceAfterTheFirstByte", TooLate, Side::Request, Act::Replace, Moment::SecondChunk, ClientGets::Original,
     ServerGets::Request, false},
    {"RequestAnswer", oxa::result::Ok, Side::Request, Act::Answer, Moment::Create, ClientGets::Page,
     ServerGets::NotAsked, true},
    {"RequestAnswerMidway", oxa::result::Ok, Side::Request, Act::Answer, Moment::SecondChunk, ClientGets::Page,
     ServerGets::FirstChunkThenCut, true},
};

// The start line decides whether the client got the server's message or the page. The bodies are
// those RunOnce sends by default, r1 and r2.
void ExpectClient(const PartyView& client, ClientGets gets)
{
    switch (gets) {
    case ClientGets::Nothing:
        EXPECT_FALSE(client.headerArrived);
        EXPECT_TRUE(client.cut);
        return;
    case ClientGets::FirstChunkThenCut:
    case ClientGets::AllThenCut:
        EXPECT_EQ(client.message.startLine, OkLine);
        // The chunk during which the block came does not go on, so the first case has r1. A block
        // at the end finds both chunks gone already, so the second has r1r2.
        EXPECT_EQ(client.message.body, gets == ClientGets::AllThenCut ? "r1r2" : "r1");
        EXPECT_TRUE(client.cut);
        EXPECT_FALSE(client.complete);
        return;
    case ClientGets::Original:
        EXPECT_EQ(client.message.startLine, OkLine);
        EXPECT_EQ(client.message.body, "r1r2");
        EXPECT_TRUE(client.complete);
        EXPECT_FALSE(client.cut);
        return;
    case ClientGets::Page:
        EXPECT_EQ(client.message.startLine, ForbiddenLine);
        EXPECT_EQ(client.message.body, "blocked");
        EXPECT_TRUE(client.complete);
        return;
    }
}

// The counterpart for the request, with the default chunks q1 and q2.
void ExpectServer(const PartyView& server, ServerGets gets)
{
    switch (gets) {
    case ServerGets::NotAsked:
        EXPECT_FALSE(server.headerArrived);
        EXPECT_FALSE(server.cut);
        return;
    case ServerGets::FirstChunkThenCut:
    case ServerGets::AllThenCut:
        EXPECT_EQ(server.message.startLine, RequestLine);
        EXPECT_EQ(server.message.body, gets == ServerGets::AllThenCut ? "q1q2" : "q1");
        EXPECT_TRUE(server.cut);
        return;
    case ServerGets::Request:
        EXPECT_EQ(server.message.startLine, RequestLine);
        EXPECT_EQ(server.message.body, "q1q2");
        EXPECT_TRUE(server.complete);
        return;
    case ServerGets::Page:
        EXPECT_EQ(server.message.startLine, ForbiddenLine);
        // The body of the page is not compared here; ACollectorGetsTheAnswerToARequestReplacement
        // checks the body of a replaced request.
        EXPECT_TRUE(server.complete);
        return;
    }
}

// Carries one action from the table through an exchange. The hooks store the answer in m_outcome,
// since it arises inside a callback and is checked after the run.
class ActionTest : public PipelineFixture, public ::testing::WithParamInterface<ActionCase>
{
protected:
    // A template because the request and the response session are different types that offer the
    // same actions. Block and Replace give their status word, SetResponse its result code.
    template <class Session>
    std::int64_t Perform(Session& session)
    {
        switch (GetParam().act) {
        case Act::Block:
            return BlockOf(session);
        case Act::Replace:
            return ReplaceOf(session, Page(session).Get());
        case Act::Answer:
            return ControllerOf(session)->SetResponse(Page(session).Get());
        }
        return -1;
    }

    // Gives hooks that act at the moment of the current case and answer success at that point.
    // They capture this, so the fixture must outlive the exchange. secondChunk is q2 or r2,
    // depending on the side.
    template <class Traits>
    Hooks<Traits> ActingHooks(const std::string& secondChunk)
    {
        Hooks<Traits> hooks;
        switch (GetParam().moment) {
        case Moment::Create:
            hooks.create = [this](auto& session) {
                m_outcome = Perform(session);
                return oxa::result_t{0};
            };
            break;
        case Moment::FirstChunk:
        case Moment::SecondChunk:
            hooks.data = [this, secondChunk](auto& session, const std::string& chunk) {
                // True when both sides agree. With secondChunk r2 and the moment FirstChunk, the
                // chunk r1 gives false == false and acts, while r2 gives true == false and does
                // not. With SecondChunk it is the other way round, so the action runs once in a
                // body of two chunks.
                if ((chunk == secondChunk) == (GetParam().moment == Moment::SecondChunk)) {
                    m_outcome = Perform(session);
                }
                return oxa::result_t{0};
            };
            break;
        case Moment::End:
            hooks.end = [this](auto& session) {
                m_outcome = Perform(session);
                return oxa::result_t{0};
            };
            break;
        case Moment::Late:
            hooks.create = [this](auto& session) {
                // Nothing is done in the callback itself: it stores an action with a counted
                // reference to the session, and the test runs it after the exchange. session is
                // declared as auto&, so decltype gives a reference type, which must be stripped
                // before it can name the pointer's class.
                m_kept = [this, kept = oxa::objptr_t<std::remove_reference_t<decltype(session)>>(&session)] {
                    m_outcome = Perform(*kept);
                };
                return oxa::result_t{0};
            };
            break;
        }
        return hooks;
    }

    // -1 is not an outcome in the table, so a hook that did not run cannot pass for an action that
    // answered Done.
    std::int64_t m_outcome = -1;
    // Set for the moment Late alone. It keeps the session alive after RunOnce has returned.
    std::function<void()> m_kept;
};

// Runs the default exchange of two chunks each way with the acting filter on one side, then
// compares the answer, both parties and the decision with the table.
TEST_P(ActionTest, WorksAsLongAsItIsInTime)
{
    const ActionCase& action = GetParam();
    if (action.side == Side::Request) {
        RegisterBoth(7, ActingHooks<RequestTraits>("q2"));
    } else {
        RegisterBoth(7, {}, ActingHooks<ResponseTraits>("r2"));
    }

    const auto report = RunOnce();
    // Late actions run here, when both parties have everything. Clearing the function afterwards
    // gives up the reference to the session.
    if (m_kept) {
        m_kept();
        m_kept = nullptr;
    }

    EXPECT_EQ(m_outcome, action.outcome);
    ExpectClient(report.client, action.client);
    ExpectServer(report.server, action.server);
    if (action.decided) {
        // In the order of Act, so the cast value of act picks the matching decision.
        const DecisionKind kinds[] = {DecisionKind::Block, DecisionKind::Replace, DecisionKind::Answer};
        EXPECT_EQ(report.decision, (Decision{action.side, kinds[static_cast<std::size_t>(action.act)], 7}));
    } else {
        EXPECT_FALSE(report.decision);
    }
    EXPECT_TRUE(report.ended);
}

INSTANTIATE_TEST_SUITE_P(Actions, ActionTest, ::testing::ValuesIn(ActionCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The ways in which a holding filter's data can end. The first three happen while the body still
// flows, and the last comes with its end.
enum class DataEnd : std::uint8_t
{
    LetGo,
    NotInterested,
    Fails,
    // The filter holds on until the body ends.
    BodyEnds,
};

class HoldTest : public PipelineFixture, public ::testing::WithParamInterface<DataEnd>
{};

// Filter 1 holds from its creation, so r1 and r2 wait. At r3 the hold ends in the way the
// parameter names, and r1r2r3 go out together; r4 then passes directly. With BodyEnds the client
// gets nothing until ServerEnds, and then the whole body at once.
TEST_P(HoldTest, HeldDataWaitsUntilTheHoldersDataEnds)
{
    RegisterBoth(1, {},
                 {.create = [](auto& session) { return ControllerOf(session)->Hold(); },
                  .data =
                      [](auto& session, const std::string& chunk) {
                          // The chunks other than r3 are accepted without a word about the hold,
                          // so the hold set at creation must last by itself.
                          if (chunk != "r3") {
                              return oxa::result_t{0};
                          }
                          switch (GetParam()) {
                          case DataEnd::LetGo:
                              return ControllerOf(session)->LetGo();
                          case DataEnd::NotInterested:
                              return oxa::result::NotImplemented;
                          case DataEnd::Fails:
                              return Failure;
                          case DataEnd::BodyEnds:
                              break;
                          }
                          return oxa::result_t{0};
                      }});
    RegisterBoth(2);
    const auto exchange = m_pipeline->Begin(m_request);
    exchange->ClientEnds();
    exchange->ServerResponds(m_response);

    exchange->ServerSends("r1");
    exchange->ServerSends("r2");
    // The header waits along with the data. That is what keeps a replace possible while a filter
    // holds.
    EXPECT_FALSE(exchange->Report().client.headerArrived);
    exchange->ServerSends("r3");
    // Of the four ways, BodyEnds is the one in which the hold outlasts r3 and r4.
    const bool holding = GetParam() == DataEnd::BodyEnds;
    EXPECT_EQ(exchange->Report().client.message.body, holding ? "" : "r1r2r3");
    exchange->ServerSends("r4");
    EXPECT_EQ(exchange->Report().client.message.body, holding ? "" : "r1r2r3r4");
    exchange->ServerEnds();

    const auto report = exchange->Report();
    EXPECT_EQ(report.client.message.startLine, OkLine);
    EXPECT_EQ(report.client.message.body, "r1r2r3r4");
    EXPECT_TRUE(report.client.complete);
    // Holding delays the client but not the other filters: filter 2 gets the chunks one by one,
    // not as one joined piece.
    EXPECT_THAT(m_log.Of("response 2 data"),
                ElementsAre("response 2 data r1", "response 2 data r2", "response 2 data r3", "response 2 data r4"));
}

INSTANTIATE_TEST_SUITE_P(Holds, HoldTest,
                         ::testing::Values(DataEnd::LetGo, DataEnd::NotInterested, DataEnd::Fails, DataEnd::BodyEnds));

// Bounds what a hold can make the host keep. Three pieces of one MiB wait, the fourth reaches the
// limit and all four go out, although the filter did not let go.
TEST_F(PipelineTest, AHoldEndsWhenFourMebibytesWait)
{
    const auto hold = [](auto& session) { return ControllerOf(session)->Hold(); };
    // Asks for the hold at creation and again on every chunk. The second request matters once the
    // limit has ended the first hold.
    RegisterBoth(1, {}, {.create = hold, .data = [&](auto& session, const std::string&) { return hold(session); }});
    const std::string mebibyte(MiB, 'r');
    const auto exchange = m_pipeline->Begin(m_request);
    exchange->ClientEnds();
    exchange->ServerResponds(m_response);

    for (int chunk = 0; chunk < 3; ++chunk) {
        exchange->ServerSends(mebibyte);
    }
    EXPECT_FALSE(exchange->Report().client.headerArrived);
    exchange->ServerSends(mebibyte);
    EXPECT_EQ(exchange->Report().client.message.body.size(), 4 * MiB);
    // The filter holds again on the next chunk.
    exchange->ServerSends(mebibyte);
    // The size stays at 4 MiB, so the fifth piece is held anew and counts from zero towards the
    // limit. The end of the body then releases it, which gives 5 MiB.
    EXPECT_EQ(exchange->Report().client.message.body.size(), 4 * MiB);
    exchange->ServerEnds();
    EXPECT_EQ(exchange->Report().client.message.body.size(), 5 * MiB);
}

// A driver that passes the messages on takes what reached each party since it last looked: each
// header once, the body bytes moved out of the report, and the end or the cut.
TEST_F(PipelineTest, TakeHandsOnEachHeaderOnceAndTheBodySinceTheLastLook)
{
    // Blocks on the third chunk, after both headers and the earlier bytes were taken, so the last
    // look has a cut to report and no new data.
    RegisterBoth(1, {}, {.data = [](auto& session, const std::string& chunk) {
                     if (chunk == "r3") {
                         EXPECT_EQ(BlockOf(session), Done);
                     }
                     return oxa::result_t{0};
                 }});
    const auto exchange = m_pipeline->Begin(m_request);

    exchange->ClientSends("q1");
    const wz::host::Deliveries first = exchange->Take();
    // The header comes as a message with an empty body, and the bytes stand beside it in
    // server.body. A driver can therefore pass the header on without waiting for the body.
    EXPECT_THAT(first.server.header, Optional(AllOf(Field(&HttpMessageText::startLine, RequestLine),
                                                    Field(&HttpMessageText::body, IsEmpty()))));
    EXPECT_EQ(first.server.body, "q1");
    EXPECT_FALSE(first.server.complete);
    EXPECT_FALSE(first.client.header);

    exchange->ClientSends("q2");
    exchange->ClientEnds();
    const wz::host::Deliveries second = exchange->Take();
    EXPECT_FALSE(second.server.header) << "a header is handed on once";
    EXPECT_EQ(second.server.body, "q2");
    EXPECT_TRUE(second.server.complete);
    // Take empties the body in the report. A test that uses Take must collect the bytes itself, as
    // Report shows just what came since.
    EXPECT_EQ(exchange->Report().server.message.body, "") << "the body left the report";

    exchange->ServerResponds(m_response);
    exchange->ServerSends("r1");
    exchange->ServerSends("r2");
    const wz::host::Deliveries third = exchange->Take();
    // r1 and r2 arrived between two looks, so they come joined as r1r2 beside the header.
    EXPECT_THAT(third.client.header, Optional(Field(&HttpMessageText::startLine, OkLine)));
    EXPECT_EQ(third.client.body, "r1r2");
    EXPECT_FALSE(third.client.complete);
    const wz::host::Deliveries idle = exchange->Take();
    EXPECT_FALSE(idle.client.header);
    EXPECT_EQ(idle.client.body, "") << "nothing new";

    exchange->ServerSends("r3");
    const wz::host::Deliveries blocked = exchange->Take();
    EXPECT_EQ(blocked.client.body, "");
    EXPECT_TRUE(blocked.client.cut);
    EXPECT_FALSE(blocked.client.complete);
    // complete was already true in the second look and stays true here. Unlike the header and the
    // body, it describes the state so far and is not used up by a look.
    EXPECT_TRUE(blocked.server.complete);
    EXPECT_FALSE(blocked.server.cut) << "the server had the whole request";
}

// The client gets the page, while the replaced answer still flows on to the collector. Three
// chunks show the parts before, at and after the replace.
TEST_F(PipelineTest, ACollectorGetsTheServersWholeAnswerAfterAResponseReplace)
{
    RegisterBoth(1, {}, {.data = [&](auto& session, const std::string& chunk) {
                     if (chunk == "r2") {
                         // The local pointer is gone when the hook returns, yet r3 and the end
                         // still arrive, so the pipeline must keep a reference of its own.
                         const auto collector = MakeHostObject<Collector>(m_log);
                         EXPECT_EQ(ReplaceOf(session, Page(session).Get(), collector.Get()), Done);
                     }
                     return oxa::result_t{0};
                 }});
    // Nothing goes to the client before the replace.
    RegisterBoth(2, {}, {.create = [](auto& session) { return ControllerOf(session)->Hold(); }});

    const auto report = RunOnce({}, {"r1", "r2", "r3"});

    // The collector also gets r1, which came before the replace and was waiting because of filter
    // 2's hold. Filter 1, having decided, is not shown r3.
    EXPECT_THAT(m_log.Of("collector"),
                ElementsAre("collector data r1", "collector data r2", "collector data r3", "collector end"));
    EXPECT_THAT(m_log.Of("response 1 data"), ElementsAre("response 1 data r1", "response 1 data r2"));
    ExpectClient(report.client, ClientGets::Page);
    EXPECT_EQ(report.decision, (Decision{Side::Response, DecisionKind::Replace, 1}));
}

// A replaced request sends the filter's message to the server. The server's answer then goes both
// to the collector and, unchanged, to the client.
TEST_F(PipelineTest, ACollectorGetsTheAnswerToARequestReplacement)
{
    RegisterBoth(1, {.create = [&](auto& session) {
                     const auto collector = MakeHostObject<Collector>(m_log);
                     EXPECT_EQ(ReplaceOf(session, Page(session, "instead").Get(), collector.Get()), Done);
                     return oxa::result_t{0};
                 }});

    const auto report = RunOnce();

    EXPECT_EQ(report.server.message.body, "instead");
    EXPECT_THAT(m_log.Of("collector"), ElementsAre("collector data r1", "collector data r2", "collector end"));
    ExpectClient(report.client, ClientGets::Original);
    // Once the request was replaced, no response filter is asked, not even that of the same
    // registration.
    EXPECT_THAT(m_log.Of("response"), IsEmpty());
}

// A context set on the request session must come back on the response session of the same
// registration, and on no other.
TEST_F(PipelineTest, KeepsTheContextOfEachRegistrationForItsResponseSide)
{
    const auto first = MakeHostObject<Collector>(m_log);
    const auto second = MakeHostObject<Collector>(m_log);
    const auto replaced = MakeHostObject<Collector>(m_log);
    // Holds plain pointers for comparison by identity. That works because first and second keep
    // their objects alive until the end of the test.
    std::vector<std::pair<oxa::result_t, oxa::IObject*>> got;
    const auto read = [&](auto& session) {
        oxa::objptr_t<oxa::IObject> context;
        const oxa::result_t answer = session.GetContext(context.Receive());
        got.emplace_back(answer, context.Get());
        return oxa::result_t{0};
    };
    RegisterBoth(1,
                 {.create =
                      [&](auto& session) {
                          // Sets the context twice. The later one takes the place of the earlier,
                          // so the response side must find first and not replaced.
                          EXPECT_EQ(session.SetContext(replaced.Get()), oxa::result::Ok);
                          return session.SetContext(first.Get());
                      }},
                 {.create = read});
    RegisterBoth(2, {.create = [&](auto& session) { return session.SetContext(second.Get()); }}, {.create = read});
    // Has set no context, so its response side must get NotFound and a null pointer instead of a
    // context from registration 1 or 2.
    RegisterBoth(3, {}, {.create = read});

    RunOnce();

    EXPECT_THAT(got, ElementsAre(std::pair<oxa::result_t, oxa::IObject*>{oxa::result::Ok, first.Get()},
                                 std::pair<oxa::result_t, oxa::IObject*>{oxa::result::Ok, second.Get()},
                                 std::pair<oxa::result_t, oxa::IObject*>{oxa::result::NotFound, nullptr}));
}

// Subscribers are told about the header and then about each chunk, after the filters have seen
// that chunk and before it goes out.
TEST_F(PipelineTest, AsksSubscribersBeforeTheHeaderAndEveryChunkUntilTheyAreDoneOrFail)
{
    RegisterBoth(1, {}, {.create = [&](auto& session) {
                     // The answers are used one after the other. The header and r1 get 0, and r2
                     // gets NotificationsDone, so nothing is announced for r3.
                     const auto done = MakeHostObject<Subscriber>(
                         "notify 1", m_log, std::vector<oxa::result_t>{0, 0, pipeline::NotificationsDone});
                     EXPECT_EQ(session.Subscribe(done.Get()), oxa::result::Ok);
                     // Letting go ends the filter's own data but not its subscription: the log has
                     // no data for filter 1, yet its subscriber is still notified.
                     return ControllerOf(session)->LetGo();
                 }});
    RegisterBoth(2, {}, {.create = [&](auto& session) {
                     // Fails on the first notification, the one for the header. It is dropped with
                     // a trace, and the client still gets the whole body.
                     const auto failing = MakeHostObject<Subscriber>("notify 2", m_log, std::vector{Failure});
                     return session.Subscribe(failing.Get());
                 }});

    const auto report = RunOnce({}, {"r1", "r2", "r3"});

    // The first two notices after r1 belong to the header and the third to r1 itself, which is why
    // "notify 1 sending" stands twice before r2.
    EXPECT_THAT(Containing(m_log.Entries(), {"sending", "data"}),
                ElementsAre("response 2 data r1", "notify 1 sending", "notify 2 sending", "notify 1 sending",
                            "response 2 data r2", "notify 1 sending", "response 2 data r3"));
    EXPECT_EQ(report.client.message.body, "r1r2r3");
    EXPECT_THAT(TraceTexts(), ElementsAre("500 HTTP pipeline: subscriber dropped: OnDataSending answered 0x80000072"));
}

// A filter that has already let go can still decide from its subscriber. The replace comes on the
// notice for the header, when the client has nothing, so it succeeds.
TEST_F(PipelineTest, AFilterActsFromOnDataSendingAndItsCollectorGetsTheWholeAnswer)
{
    std::vector<std::uint32_t> statuses;
    RegisterBoth(1, {}, {.create = [&](auto& session) {
                     // The callback runs after create has returned, so it holds a counted
                     // reference to the session. The log and the statuses are captured by
                     // reference, and they outlive both runs.
                     const auto act = [&, kept = oxa::objptr_t<pipeline::IResponseFilterSession>(&session)] {
                         const auto collector = MakeHostObject<Collector>(m_log);
                         statuses.push_back(ReplaceOf(*kept, Page(*kept).Get(), collector.Get()));
                     };
                     const auto subscriber =
                         MakeHostObject<Subscriber>("notify", m_log, std::vector<oxa::result_t>{0}, act);
                     EXPECT_EQ(session.Subscribe(subscriber.Get()), oxa::result::Ok);
                     return ControllerOf(session)->LetGo();
                 }});
    // The first notification comes with the header: with the first chunk, or with the end.
    struct Case
    {
        std::vector<std::string> body;
        std::vector<std::string> collected;
    };
    // With chunks, the collector gets all of them, including r1, whose arrival set off the notice.
    // With an empty body the notice comes at the end, and the collector gets just that.
    const Case cases[] = {
        {{"r1", "r2"}, {"collector data r1", "collector data r2", "collector end"}},
        {{}, {"collector end"}},
    };

    for (const Case& run : cases) {
        statuses.clear();
        // Both runs write to the same log. This marks where the entries of the current run begin,
        // and its signed type suits the iterator arithmetic below.
        const auto before = static_cast<std::ptrdiff_t>(m_log.Of("collector").size());

        const auto report = RunOnce({}, run.body);

        EXPECT_THAT(statuses, ElementsAre(Done));
        ExpectClient(report.client, ClientGets::Page);
        EXPECT_EQ(report.decision, (Decision{Side::Response, DecisionKind::Replace, 1}));
        const std::vector<std::string> collected = m_log.Of("collector");
        EXPECT_EQ(std::vector<std::string>(collected.begin() + before, collected.end()), run.collected);
    }
}

// A subscriber that replaces the response on its Nth notification and blocks when that is refused,
// as a late verdict does: before the header the page goes in; once the header went, the replace
// is too late and the block cuts what the client has.
struct LateVerdict
{
    // Names the test and is also what PrintTo writes when a check fails.
    const char* name;
    // Counts from 1: the first is for the header, the second for the first chunk and the third for
    // the second chunk.
    std::size_t notification;
    // One word if the replace worked, two if it was refused and the block followed.
    std::vector<std::uint32_t> statuses;
    // Null: the page.
    const char* body;

    // googletest finds this by argument-dependent lookup and prints the name instead of a dump of
    // the object's bytes.
    friend void PrintTo(const LateVerdict& value, std::ostream* out)
    {
        *out << value.name;
    }
};

class LateVerdictTest : public PipelineTest, public ::testing::WithParamInterface<LateVerdict>
{};

// The same subscriber acts on the header, on the first chunk or on the second. The step that
// matters is the header: once it has gone, a replace is refused even if no body byte has followed.
TEST_P(LateVerdictTest, ReplacesBeforeTheFirstDataAndIsRefusedAfterIt)
{
    std::vector<std::uint32_t> statuses;
    RegisterBoth(1, {}, {.create = [&](auto& session) {
                     // The counter is part of the closure, which is why the lambda is mutable. It
                     // is made anew for each session, so the count starts at zero in every
                     // exchange. The closure is moved into the subscriber below.
                     auto act = [&, calls = std::size_t{0},
                                 kept = oxa::objptr_t<pipeline::IResponseFilterSession>(&session)]() mutable {
                         if (++calls != GetParam().notification) {
                             return;
                         }
                         statuses.push_back(ReplaceOf(*kept, Page(*kept).Get()));
                         // A refused replace leaves the exchange undecided, so the block that
                         // follows can still succeed and answer Done.
                         if (statuses.back() != Done) {
                             statuses.push_back(BlockOf(*kept));
                         }
                     };
                     const auto subscriber =
                         MakeHostObject<Subscriber>("notify", m_log, std::vector<oxa::result_t>{0}, std::move(act));
                     EXPECT_EQ(session.Subscribe(subscriber.Get()), oxa::result::Ok);
                     return ControllerOf(session)->LetGo();
                 }});

    const auto report = RunOnce({}, {"r1", "r2"});

    EXPECT_EQ(statuses, GetParam().statuses);
    if (GetParam().body == nullptr) {
        ExpectClient(report.client, ClientGets::Page);
    } else {
        EXPECT_EQ(report.client.message.startLine, OkLine);
        EXPECT_EQ(report.client.message.body, GetParam().body);
        EXPECT_TRUE(report.client.cut);
    }
    // The notice that acts is the last one: after a replace or a block no more are sent. The case
    // that acts on the second notice has exactly two entries.
    EXPECT_THAT(m_log.Of("notify sending"), ::testing::SizeIs(GetParam().notification));
    EXPECT_THAT(m_log.Of("notify released"), ElementsAre("notify released"));
}

// In the second case the header went out but r1 did not, so the client is cut with an empty body.
// In the third r1 went out and r2 did not.
INSTANTIATE_TEST_SUITE_P(Notifications, LateVerdictTest,
                         ::testing::Values(LateVerdict{"BeforeTheHeader", 1, {Done}, nullptr},
                                           LateVerdict{"BeforeTheFirstChunk", 2, {TooLate, Done}, ""},
                                           LateVerdict{"BeforeTheSecondChunk", 3, {TooLate, Done}, "r1"}),
                         [](const auto& test) { return std::string(test.param.name); });

// Filter 1 sees the body through a transformer that turns letters into capitals, in pieces of up
// to one MiB. Filter 2 sees the raw chunks as they come, and the parties get the original bytes.
TEST_F(PipelineTest, TransformersFeedOnlyTheirFilterInMebibytePiecesWhileTheBodyWaits)
{
    std::vector<std::pair<std::size_t, char>> transformed;
    std::vector<std::pair<std::size_t, char>> raw;
    // Makes a data hook that notes the size and the first character of a chunk. That is enough to
    // tell capitals from raw text without keeping megabytes. It reads front(), so the chunk must
    // not be empty.
    const auto record = [](auto& seen) {
        return [&seen](auto&, const std::string& chunk) {
            seen.emplace_back(chunk.size(), chunk.front());
            return oxa::result_t{0};
        };
    };
    // The class in the last argument names the transformer for both sides of registration 1.
    // Registration 2 names none.
    RegisterBoth(1, {.data = record(transformed)}, {.data = record(transformed)}, 0, {CapitalClassId});
    RegisterBoth(2, {}, {.data = record(raw)});
    m_request.fields = {{"Content-Type", "text/plain"}};
    const auto exchange = m_pipeline->Begin(m_request);

    exchange->ClientSends("abc");
    // Three bytes do not fill a piece, so they wait for more, and the header waits with them. The
    // client's end is what sends them on.
    EXPECT_FALSE(exchange->Report().server.headerArrived);
    exchange->ClientEnds();
    // The server gets abc although filter 1 saw ABC: the transformed copy is for the filter alone.
    EXPECT_EQ(exchange->Report().server.message.body, "abc");
    EXPECT_THAT(transformed, ElementsAre(std::pair<std::size_t, char>{3, 'A'}));
    transformed.clear();

    exchange->ServerResponds(m_response);
    const std::string half(MiB / 2, 'r');
    exchange->ServerSends(half);
    EXPECT_FALSE(exchange->Report().client.headerArrived);
    exchange->ServerSends(half);
    // Two halves fill a piece. It is transformed and shown to filter 1, and then its raw bytes go
    // on to the client.
    EXPECT_EQ(exchange->Report().client.message.body.size(), MiB);
    for (int chunk = 0; chunk < 3; ++chunk) {
        exchange->ServerSends(half);
    }
    exchange->ServerEnds();

    // Five halves make 2.5 MiB: two full pieces, and a last one of half a MiB that the end of the
    // body pushes out.
    EXPECT_THAT(transformed, ElementsAre(std::pair{MiB, 'R'}, std::pair{MiB, 'R'}, std::pair{MiB / 2, 'R'}));
    // The raw filter gets five chunks of half a MiB, in the sizes in which the server sent them.
    EXPECT_THAT(raw, ElementsAre(std::pair{MiB / 2, 'r'}, std::pair{MiB / 2, 'r'}, std::pair{MiB / 2, 'r'},
                                 std::pair{MiB / 2, 'r'}, std::pair{MiB / 2, 'r'}));
    EXPECT_EQ(exchange->Report().client.message.body, std::string(5 * MiB / 2, 'r'));
    EXPECT_THAT(m_log.Of("transform"),
                ElementsAre("transform 3", "transform 1048576", "transform 1048576", "transform 524288"));
}

// One response body with the chunks that filter 1 must get for it and the traces the run must
// leave.
struct RawCase
{
    const char* name;
    // Decides what the transformer does: it takes text/plain, refuses image/png, and fail/create
    // makes its creation fail.
    const char* contentType;
    std::vector<std::string> body;
    std::vector<std::string> seen;
    std::vector<std::string> traces;
};

class RawBytesTest : public PipelineTest, public ::testing::WithParamInterface<RawCase>
{};

// A transformer that cannot do its work must not cost the filter its data or the client its
// response. The filter gets the original bytes, and the client's message is complete in each case.
TEST_P(RawBytesTest, AFilterGetsTheRawBytesWhenItsTransformerRefusesOrFails)
{
    RegisterBoth(1, {}, {}, 0, {CapitalClassId});
    m_response.fields = {{"Content-Type", GetParam().contentType}};

    const auto report = RunOnce({}, GetParam().body);

    std::vector<std::string> seen;
    // The space at the end of the prefix is cut off with it, so the strings left over are exactly
    // the chunks.
    for (const std::string& entry : m_log.Of("response 1 data ")) {
        seen.push_back(entry.substr(std::string_view("response 1 data ").size()));
    }
    EXPECT_EQ(seen, GetParam().seen);
    EXPECT_EQ(TraceTexts(), GetParam().traces);
    EXPECT_TRUE(report.client.complete);
}

// The chunk borders show what happened. Transformed data comes as one gathered piece, ABCD. After
// a refusal or a failed creation the raw chunks pass singly. When Transform itself fails the bytes
// were already gathered, so they come raw but joined, as ab!cd. A refusal is a normal answer and
// leaves no trace, while the two failures do.
INSTANTIATE_TEST_SUITE_P(
    Transformers, RawBytesTest,
    ::testing::Values(RawCase{"Transformed", "text/plain", {"ab", "cd"}, {"ABCD"}, {}},
                      RawCase{"Refused", "image/png", {"ab", "cd"}, {"ab", "cd"}, {}},
                      RawCase{"CreationFails",
                              "fail/create",
                              {"ab"},
                              {"ab"},
                              {"500 HTTP pipeline: response filter 0x1: CreateTransformer answered 0x80000072; it "
                               "gets the body untransformed"}},
                      RawCase{"TransformFails",
                              "text/plain",
                              {"ab!", "cd"},
                              {"ab!cd"},
                              {"500 HTTP pipeline: response filter 0x1: Transform answered 0x80000072; it gets the "
                               "body untransformed"}}),
    [](const auto& test) { return std::string(test.param.name); });

// Makes one registration through each of the five register slots of the two registrars, then tries
// cookies with slots that do not fit before using the right ones.
TEST_F(PipelineTest, EachRemoveSlotRemovesOnlyWhatItsRegisterSlotMade)
{
    const auto registrar = Registrar();
    oxa::objptr_t<pipeline::IHttpFilterRegistrarV1> registrarV1;
    ASSERT_EQ(m_pipeline->ServiceV1()->GetRegistrar(registrarV1.Receive()), oxa::result::Ok);
    const auto requestFactory = MakeHostObject<ScriptedFactory<RequestTraits>>(1U, m_log, RequestHooks{});
    const auto responseFactory = MakeHostObject<ScriptedFactory<ResponseTraits>>(2U, m_log, ResponseHooks{});
    const auto descriptor = Descriptor(1, 0, 0);
    // Left at its defaults, without setting present, so no TLS factory is needed. The slots of the
    // older registrar take no binding at all.
    const pipeline::SslFilterBinding binding;
    pipeline::RegistrationCookie request;
    pipeline::RegistrationCookie response;
    pipeline::RegistrationCookie both;
    pipeline::RegistrationCookie olderRequest;
    pipeline::RegistrationCookie olderResponse;
    ASSERT_EQ(registrar->RegisterRequestFilter(&descriptor, requestFactory.Get(), &binding, &request), oxa::result::Ok);
    ASSERT_EQ(registrar->RegisterResponseFilter(&descriptor, responseFactory.Get(), &binding, &response),
              oxa::result::Ok);
    ASSERT_EQ(registrar->RegisterFilters(&descriptor, requestFactory.Get(), &descriptor, responseFactory.Get(),
                                         &binding, &both),
              oxa::result::Ok);
    ASSERT_EQ(registrarV1->RegisterRequestFilter(&descriptor, requestFactory.Get(), &olderRequest), oxa::result::Ok);
    ASSERT_EQ(registrarV1->RegisterResponseFilter(&descriptor, responseFactory.Get(), &olderResponse), oxa::result::Ok);
    // RegisterFilters counts as one registration although it covers two sides, so five calls give
    // 5 and not 6.
    EXPECT_EQ(m_pipeline->RegistrationCount(), 5U);

    // A cookie of another kind gives NotFound and removes nothing: the fitting removals below
    // still find their registrations.
    EXPECT_EQ(registrar->UnregisterResponseFilter(request), oxa::result::NotFound);
    EXPECT_EQ(registrar->UnregisterFilters(request), oxa::result::NotFound);
    EXPECT_EQ(registrar->UnregisterRequestFilter(response), oxa::result::NotFound);
    EXPECT_EQ(registrar->UnregisterRequestFilter(both), oxa::result::NotFound);
    EXPECT_EQ(registrar->UnregisterRequestFilter(request), oxa::result::Ok);
    // The first removal used the cookie up, so the second one finds nothing.
    EXPECT_EQ(registrar->UnregisterRequestFilter(request), oxa::result::NotFound);
    EXPECT_EQ(registrar->UnregisterResponseFilter(response), oxa::result::Ok);
    EXPECT_EQ(registrar->UnregisterFilters(both), oxa::result::Ok);
    EXPECT_EQ(registrarV1->UnregisterResponseFilter(olderRequest), oxa::result::NotFound);
    EXPECT_EQ(registrarV1->UnregisterRequestFilter(olderRequest), oxa::result::Ok);
    EXPECT_EQ(registrarV1->UnregisterResponseFilter(olderResponse), oxa::result::Ok);
    // Five successful removals bring the count from 5 back to 0, so none of the refused calls took
    // anything away.
    EXPECT_EQ(m_pipeline->RegistrationCount(), 0U);
}

// Checks that filters from all five register slots are asked in a real exchange, and that the two
// sides of one registration are sorted separately.
TEST_F(PipelineTest, EveryRegisterSlotTakesPartAndEachSideGoesByItsOwnOrderWord)
{
    const auto registrar = Registrar();
    oxa::objptr_t<pipeline::IHttpFilterRegistrarV1> registrarV1;
    ASSERT_EQ(m_pipeline->ServiceV1()->GetRegistrar(registrarV1.Receive()), oxa::result::Ok);
    const auto requestFactory = [&](std::uint32_t filterId) {
        return MakeHostObject<ScriptedFactory<RequestTraits>>(filterId, m_log, RequestHooks{});
    };
    const auto responseFactory = [&](std::uint32_t filterId) {
        return MakeHostObject<ScriptedFactory<ResponseTraits>>(filterId, m_log, ResponseHooks{});
    };
    const pipeline::SslFilterBinding binding;
    // One cookie serves all five calls, as nothing is removed here and the earlier values are not
    // needed again.
    pipeline::RegistrationCookie cookie;
    // Registered in the order 1 to 5; the order words put each side in another order.
    const auto slot3 = Descriptor(1, 0, 2);
    ASSERT_EQ(registrar->RegisterRequestFilter(&slot3, requestFactory(1).Get(), &binding, &cookie), oxa::result::Ok);
    const auto slot5 = Descriptor(2, 2, 1);
    ASSERT_EQ(registrar->RegisterResponseFilter(&slot5, responseFactory(2).Get(), &binding, &cookie), oxa::result::Ok);
    const auto olderRequest = Descriptor(3, 0, 1);
    ASSERT_EQ(registrarV1->RegisterRequestFilter(&olderRequest, requestFactory(3).Get(), &cookie), oxa::result::Ok);
    const auto olderResponse = Descriptor(4, 2, 2);
    ASSERT_EQ(registrarV1->RegisterResponseFilter(&olderResponse, responseFactory(4).Get(), &cookie), oxa::result::Ok);
    // RegisterFilters takes a descriptor for each side. Registration 5 uses this to come last
    // among the request filters, with the word 3, and first among the response filters, with the
    // word 0.
    const auto bothRequest = Descriptor(5, 0, 3);
    const auto bothResponse = Descriptor(5, 2, 0);
    ASSERT_EQ(registrar->RegisterFilters(&bothRequest, requestFactory(5).Get(), &bothResponse, responseFactory(5).Get(),
                                         &binding, &cookie),
              oxa::result::Ok);

    const auto report = RunOnce({"q1"}, {"r1"});

    // The last argument of Descriptor is the order word. On the request side 3, 1 and 5 have the
    // words 1, 2 and 3, and on the response side 5, 2 and 4 have 0, 1 and 2, which gives the
    // sequences below.
    EXPECT_THAT(Without(m_log.Entries(), "released"),
                ElementsAre("request 3 create", "request 1 create", "request 5 create", "request 3 data q1",
                            "request 1 data q1", "request 5 data q1", "request 3 end", "request 1 end", "request 5 end",
                            "response 5 create", "response 2 create", "response 4 create", "response 5 data r1",
                            "response 2 data r1", "response 4 data r1", "response 5 end", "response 2 end",
                            "response 4 end"));
    EXPECT_EQ(report.client.message.body, "r1");
    EXPECT_TRUE(report.client.complete);
}

// Each call lacks one required part: the descriptor, the factory, the cookie to write to, or the
// factory inside the binding. A null binding is no error by itself, as
// AFailingRegistrationRegistersNothing registers with one.
TEST_F(PipelineTest, RefusesARegistrationThatLacksAPart)
{
    const auto registrar = Registrar();
    const auto factory = MakeHostObject<ScriptedFactory<RequestTraits>>(1U, m_log, RequestHooks{});
    const auto descriptor = Descriptor(1, 0, 0);
    pipeline::SslFilterBinding unbound;
    // Says that a binding is there while its factory is left unset. Without this flag the default
    // binding is accepted, as other tests show.
    unbound.present = true;
    pipeline::RegistrationCookie cookie;

    EXPECT_EQ(registrar->RegisterRequestFilter(nullptr, factory.Get(), nullptr, &cookie), oxa::result::InvalidArgument);
    EXPECT_EQ(registrar->RegisterRequestFilter(&descriptor, nullptr, nullptr, &cookie), oxa::result::InvalidArgument);
    EXPECT_EQ(registrar->RegisterRequestFilter(&descriptor, factory.Get(), nullptr, nullptr),
              oxa::result::InvalidArgument);
    EXPECT_EQ(registrar->RegisterRequestFilter(&descriptor, factory.Get(), &unbound, &cookie),
              oxa::result::InvalidArgument);
    EXPECT_EQ(m_pipeline->RegistrationCount(), 0U);
}

// Removing a registration in the middle of an exchange affects filters still to be made, not those
// at work.
TEST_F(PipelineTest, ARemovedRegistrationIsAskedForNoMoreFiltersWhileItsFiltersGoOn)
{
    RegisterBoth(1);
    const auto removed = RegisterBoth(2);
    const auto exchange = m_pipeline->Begin(m_request);
    exchange->ClientSends("q1");

    // The request filter of registration 2 already exists, so it still gets q2 and the end. Its
    // response filter would be made at ServerResponds, after this removal, and so is not asked.
    EXPECT_EQ(Registrar()->UnregisterFilters(removed), oxa::result::Ok);
    exchange->ClientSends("q2");
    exchange->ClientEnds();
    exchange->ServerResponds(m_response);
    exchange->ServerEnds();
    // A second exchange shows that registration 2 is not asked for request filters either: its
    // create entry stays the only one, while registration 1 has two on the response side.
    RunOnce({}, {});

    EXPECT_THAT(Without(m_log.Of("request 2"), "released"),
                ElementsAre("request 2 create", "request 2 data q1", "request 2 data q2", "request 2 end"));
    EXPECT_THAT(m_log.Of("response 2"), IsEmpty());
    EXPECT_THAT(m_log.Of("response 1 create"), ElementsAre("response 1 create", "response 1 create"));
}

// The exchange must hold these objects for as long as it runs and release each of them once when
// it ends.
TEST_F(PipelineTest, TheEndOfAnExchangeLetsItsFiltersContextsAndSubscribersGo)
{
    RegisterBoth(1,
                 {.create =
                      [&](auto& session) {
                          // The temporary pointer gives up its reference at the end of this
                          // statement. From then on the session's own reference keeps the object
                          // alive, which the check before ServerEnds relies on.
                          return session.SetContext(
                              MakeHostObject<Subscriber>("context", m_log, std::vector<oxa::result_t>{0}).Get());
                      }},
                 {.create = [&](auto& session) {
                     return session.Subscribe(
                         MakeHostObject<Subscriber>("subscriber", m_log, std::vector<oxa::result_t>{0}).Get());
                 }});
    const auto exchange = m_pipeline->Begin(m_request);
    exchange->ClientEnds();
    exchange->ServerResponds(m_response);
    exchange->ServerSends("r1");
    EXPECT_THAT(m_log.Entries(), Not(Contains(HasSubstr("released"))));

    // The test still holds the exchange here, so the released entries below come from the end of
    // the response and not from the exchange being destroyed.
    exchange->ServerEnds();

    EXPECT_THAT(m_log.Of("request 1 released"), ElementsAre("request 1 released"));
    EXPECT_THAT(m_log.Of("response 1 released"), ElementsAre("response 1 released"));
    EXPECT_THAT(m_log.Of("context released"), ElementsAre("context released"));
    EXPECT_THAT(m_log.Of("subscriber released"), ElementsAre("subscriber released"));
    EXPECT_TRUE(exchange->Report().ended);
}

// The module's contexts and subscribers hold their sessions, which hold the exchange: its end
// breaks the circle, whether the server ended or the exchange was let go before.
TEST_F(PipelineTest, TheEndOfAnExchangeLetsGoOfWhatHoldsItsSessions)
{
    // The action does nothing; what counts is its capture, a reference to the session. It closes a
    // circle in which the session holds the object and the object holds the session, and which
    // reference counts alone would not undo.
    const auto holding = [&](const char* name, auto& session) {
        return MakeHostObject<Subscriber>(
            name, m_log, std::vector<oxa::result_t>{0},
            [kept = oxa::objptr_t<std::remove_reference_t<decltype(session)>>(&session)] {});
    };
    RegisterBoth(1, {.create = [&](auto& session) { return session.SetContext(holding("context", session).Get()); }},
                 {.create = [&](auto& session) { return session.Subscribe(holding("subscriber", session).Get()); }});

    // The first round ends the exchange with ServerEnds, the second just lets its pointer go out
    // of scope with the response unfinished.
    for (const bool finished : {true, false}) {
        // The log is shared by both rounds, so they compare with the count at their start: 0 in
        // the first and 1 in the second.
        const std::size_t before = m_log.Of("context released").size();
        {
            const auto exchange = m_pipeline->Begin(m_request);
            exchange->ClientEnds();
            exchange->ServerResponds(m_response);
            exchange->ServerSends("r1");
            if (finished) {
                exchange->ServerEnds();
            }
            EXPECT_EQ(exchange->Report().ended, finished);
            // Inside the block the release has happened only if the server ended. The checks after
            // the block expect it in both rounds, since the exchange is gone by then.
            EXPECT_EQ(m_log.Of("context released").size(), before + (finished ? 1 : 0)) << finished;
        }
        EXPECT_EQ(m_log.Of("context released").size(), before + 1) << finished;
        EXPECT_EQ(m_log.Of("subscriber released").size(), before + 1) << finished;
    }
}

TEST_F(PipelineTest, AnExchangeLeftUnfinishedLetsItsFiltersGo)
{
    RegisterBoth(1);
    // The exchange is a temporary that dies at the end of this statement, after one chunk. The
    // filter is released without an end call, since the body did not end.
    m_pipeline->Begin(m_request)->ClientSends("q1");

    EXPECT_THAT(m_log.Entries(), ElementsAre("request 1 create", "request 1 data q1", "request 1 released"));
}

// Pairs a host call with an action that makes it. The action takes the fixture as a parameter
// because the table is built outside any test and has no fixture to capture.
class FailingCallTest
    : public PipelineFixture,
      public ::testing::WithParamInterface<
          std::pair<HostCall, std::function<oxa::result_t(PipelineFixture&, pipeline::IResponseFilterSession&)>>>
{};

// When the host makes a call fail, the call must return just that code and change nothing: the
// client gets the original response and no decision is recorded.
TEST_P(FailingCallTest, AnswersItsCodeAndDoesNothing)
{
    constexpr oxa::result_t Code = oxa::result::AccessDenied;
    const auto& [call, act] = GetParam();
    std::optional<oxa::result_t> answer;
    RegisterBoth(1, {}, {.create = [&](auto& session) {
                     // The failure is switched on for the one action and off again right after it,
                     // so registering and the rest of the exchange work as usual.
                     m_pipeline->Fail(call, Code);
                     answer = act(*this, session);
                     m_pipeline->Fail(call, 0);
                     return oxa::result_t{0};
                 }});

    const auto exchange = m_pipeline->Begin(m_request);
    exchange->ClientEnds();
    exchange->ServerResponds(m_response);
    exchange->ServerSends("r1");
    // Nothing holds the first chunk back, and nothing was decided.
    EXPECT_EQ(exchange->Report().client.message.body, "r1");
    exchange->ServerSends("r2");
    exchange->ServerEnds();
    const auto report = exchange->Report();

    // An empty optional would not equal Code, so this also proves that the hook ran.
    EXPECT_EQ(answer, Code);
    ExpectClient(report.client, ClientGets::Original);
    EXPECT_FALSE(report.decision);
    // A failed LetGo leaves the filter with its data, so r2 must still arrive. A failed Subscribe
    // leaves nobody to notify, so the notify entries must be absent.
    EXPECT_THAT(m_log.Of("response 1 data"), ElementsAre("response 1 data r1", "response 1 data r2"));
    EXPECT_THAT(m_log.Of("notify sending"), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    HostCalls, FailingCallTest,
    ::testing::Values(
        std::pair{HostCall::Block,
                  [](PipelineFixture&, pipeline::IResponseFilterSession& session) {
                      std::uint32_t status = 0;
                      return ControllerOf(session)->Block(&status);
                  }},
        std::pair{HostCall::Replace,
                  [](PipelineFixture& fixture, pipeline::IResponseFilterSession& session) {
                      std::uint32_t status = 0;
                      // Making the page works here, since the failure is set for Replace and not
                      // for CreateMessage.
                      const auto page = PageFor(*fixture.Pipeline(), session, "blocked");
                      return ControllerOf(session)->Replace(page.Get(), &status, nullptr);
                  }},
        std::pair{HostCall::SetResponse,
                  [](PipelineFixture& fixture, pipeline::IResponseFilterSession& session) {
                      const auto page = PageFor(*fixture.Pipeline(), session, "blocked");
                      return ControllerOf(session)->SetResponse(page.Get());
                  }},
        std::pair{
            HostCall::Hold,
            [](PipelineFixture&, pipeline::IResponseFilterSession& session) { return ControllerOf(session)->Hold(); }},
        std::pair{
            HostCall::LetGo,
            [](PipelineFixture&, pipeline::IResponseFilterSession& session) { return ControllerOf(session)->LetGo(); }},
        std::pair{
            HostCall::Subscribe,
            [](PipelineFixture& fixture, pipeline::IResponseFilterSession& session) {
                // The subscriber logs under the name notify, the name the test looks for when it
                // checks that no notification was sent.
                return session.Subscribe(
                    MakeHostObject<Subscriber>("notify", fixture.EventLog(), std::vector<oxa::result_t>{0}).Get());
            }},
        std::pair{HostCall::CreateMessage, [](PipelineFixture& fixture, pipeline::IResponseFilterSession& session) {
                      oxa::objptr_t<http::IHttpMessage> message;
                      const oxa::result_t made = fixture.Pipeline()->MessageFactory()->CreateMessageForUrl(
                          RequestHeaderOf(session).Get(), "http://www.example.org/", message.Receive());
                      // The out pointer must stay empty on failure, so a caller cannot take a
                      // message from a call that failed.
                      EXPECT_FALSE(message);
                      return made;
                  }}));

// A forced failure must leave no half-made registration behind, so the count stays at 0.
TEST_F(PipelineTest, AFailingRegistrationRegistersNothing)
{
    m_pipeline->Fail(HostCall::Register, oxa::result::AccessDenied);
    const auto factory = MakeHostObject<ScriptedFactory<RequestTraits>>(1U, m_log, RequestHooks{});
    const auto descriptor = Descriptor(1, 0, 0);
    pipeline::RegistrationCookie cookie;

    EXPECT_EQ(Registrar()->RegisterRequestFilter(&descriptor, factory.Get(), nullptr, &cookie),
              oxa::result::AccessDenied);
    EXPECT_EQ(m_pipeline->RegistrationCount(), 0U);

    // Only a failure code is a failure: a success code lets the call work.
    m_pipeline->Fail(HostCall::Register, pipeline::SessionIgnored);
    // The same arguments as above, so the difference lies in the code that was set. The
    // registration is made and the answer is Ok, not the code passed to Fail.
    EXPECT_EQ(Registrar()->RegisterRequestFilter(&descriptor, factory.Get(), nullptr, &cookie), oxa::result::Ok);
    EXPECT_EQ(m_pipeline->RegistrationCount(), 1U);
}

// A host that refuses response filters alone: both registrars' slot 5 fails, their slot 3 works.
TEST_F(PipelineTest, ARefusedResponseRegistrationLeavesTheRequestSlotsWorking)
{
    // A separate switch from HostCall::Register. It stays on to the end of the test, so the
    // request slots succeed while it is still set.
    m_pipeline->Fail(HostCall::RegisterResponse, oxa::result::AccessDenied);
    oxa::objptr_t<pipeline::IHttpFilterRegistrarV1> registrarV1;
    ASSERT_EQ(m_pipeline->ServiceV1()->GetRegistrar(registrarV1.Receive()), oxa::result::Ok);
    const auto requestFactory = MakeHostObject<ScriptedFactory<RequestTraits>>(1U, m_log, RequestHooks{});
    const auto responseFactory = MakeHostObject<ScriptedFactory<ResponseTraits>>(2U, m_log, ResponseHooks{});
    const auto descriptor = Descriptor(1, 0, 0);
    pipeline::RegistrationCookie cookie;

    EXPECT_EQ(Registrar()->RegisterResponseFilter(&descriptor, responseFactory.Get(), nullptr, &cookie),
              oxa::result::AccessDenied);
    EXPECT_EQ(registrarV1->RegisterResponseFilter(&descriptor, responseFactory.Get(), &cookie),
              oxa::result::AccessDenied);
    // Both refused calls must leave nothing behind, so that the 2 at the end counts the request
    // registrations alone.
    EXPECT_EQ(m_pipeline->RegistrationCount(), 0U);
    EXPECT_EQ(Registrar()->RegisterRequestFilter(&descriptor, requestFactory.Get(), nullptr, &cookie), oxa::result::Ok);
    EXPECT_EQ(registrarV1->RegisterRequestFilter(&descriptor, requestFactory.Get(), &cookie), oxa::result::Ok);
    EXPECT_EQ(m_pipeline->RegistrationCount(), 2U);
}

// After a refused SetContext the response side must find the same state as if no context had been
// set.
TEST_F(PipelineTest, AFailingSetContextKeepsNothing)
{
    std::optional<oxa::result_t> stored;
    std::optional<oxa::result_t> read;
    RegisterBoth(1,
                 {.create =
                      [&](auto& session) {
                          // Not switched off again. The hook makes one SetContext call, and
                          // GetContext answers NotFound below instead of this code, so the failure
                          // does not reach the read.
                          m_pipeline->Fail(HostCall::SetContext, oxa::result::AccessDenied);
                          stored = session.SetContext(MakeHostObject<Collector>(m_log).Get());
                          return oxa::result_t{0};
                      }},
                 {.create = [&](auto& session) {
                     oxa::objptr_t<oxa::IObject> context;
                     read = session.GetContext(context.Receive());
                     return oxa::result_t{0};
                 }});

    RunOnce();

    EXPECT_EQ(stored, oxa::result::AccessDenied);
    EXPECT_EQ(read, oxa::result::NotFound);
}

// A TLS connection filter factory whose filters answer one action to the client's hello.
class ConnectionFilter : public ssl::IConnectionFilter,
                         public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                         oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilter>;

    explicit ConnectionFilter(ssl::FilterAction action) : m_action(action)
    {}

    // Writes the action chosen at construction. Ok says that the call worked, even when the action
    // is Block.
    oxa::result_t OnClientHello(ssl::ISslConnection* /*connection*/, const char* /*serverName*/,
                                std::uint32_t* action) noexcept override
    {
        *action = static_cast<std::uint32_t>(m_action);
        return oxa::result::Ok;
    }
    // Passes the certificate whatever action was chosen, so the answer to the hello is the one
    // thing that differs between the TLS cases.
    oxa::result_t OnServerCertificate(ssl::ISslConnection* /*connection*/, ssl::ISslConnectionInfo* /*info*/,
                                      std::uint32_t* action) noexcept override
    {
        *action = static_cast<std::uint32_t>(ssl::FilterAction::Pass);
        return oxa::result::Ok;
    }

private:
    const ssl::FilterAction m_action;
};

class ConnectionFilterFactory : public ssl::IConnectionFilterFactory,
                                public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilterFactory>;

    explicit ConnectionFilterFactory(ssl::FilterAction action) : m_action(action)
    {}

    // Detach gives the caller the reference that the local pointer held. Without it the pointer
    // would release the filter on return and leave the caller with a dangling one.
    oxa::result_t CreateFilter(ssl::ISslConnection* /*connection*/, ssl::IConnectionFilter** filter) noexcept override
    {
        *filter = MakeHostObject<ConnectionFilter>(m_action).Detach();
        return oxa::result::Ok;
    }

private:
    const ssl::FilterAction m_action;
};

class TlsTest : public PipelineFixture, public ::testing::WithParamInterface<ssl::FilterAction>
{};

// One registration carries both HTTP filters and a TLS binding. The connection filter's answer to
// the hello decides whether the HTTP filters are asked at all.
TEST_P(TlsTest, TheConnectionFiltersDecideWhetherTheHttpFiltersRun)
{
    constexpr std::uint32_t TlsFilterId = 0x55;
    const auto tlsFactory = MakeHostObject<ConnectionFilterFactory>(GetParam());
    const auto requestFactory = MakeHostObject<ScriptedFactory<RequestTraits>>(1U, m_log, RequestHooks{});
    const auto responseFactory = MakeHostObject<ScriptedFactory<ResponseTraits>>(1U, m_log, ResponseHooks{});
    const auto requestDescriptor = Descriptor(1, 0, 0);
    const auto responseDescriptor = Descriptor(1, 2, 0);
    pipeline::SslFilterBinding binding;
    // A binding needs both its factory and the present flag. The registration is refused if the
    // flag is set without a factory.
    binding.factory = oxa::objptr_t<ssl::IConnectionFilterFactory>(tlsFactory.Get());
    binding.filterId = TlsFilterId;
    binding.present = true;
    pipeline::RegistrationCookie cookie;
    ASSERT_EQ(Registrar()->RegisterFilters(&requestDescriptor, requestFactory.Get(), &responseDescriptor,
                                           responseFactory.Get(), &binding, &cookie),
              oxa::result::Ok);
    m_request.url = "https://www.example.org/";
    // Supplies the server name for the TLS part of the exchange; the URL above names the same
    // host.
    m_request.tls = wz::host::TlsRequest{"www.example.org", {}};

    const auto report = RunOnce();

    // Decode lets both HTTP filters run on the exchange. Block stops it before the server is
    // asked, cuts the client and names the binding's filterId. The remaining action, Pass, carries
    // the bodies through with no HTTP filter asked, so the log stays empty.
    switch (GetParam()) {
    case ssl::FilterAction::Decode:
        EXPECT_EQ(report.tls, wz::host::TlsDecision::Decode);
        EXPECT_THAT(m_log.Of("request 1 create"), ElementsAre("request 1 create"));
        EXPECT_THAT(m_log.Of("response 1 create"), ElementsAre("response 1 create"));
        ExpectClient(report.client, ClientGets::Original);
        break;
    case ssl::FilterAction::Block:
        EXPECT_EQ(report.tls, wz::host::TlsDecision::Block);
        EXPECT_EQ(report.tlsBlockedBy, TlsFilterId);
        EXPECT_THAT(m_log.Entries(), IsEmpty());
        EXPECT_FALSE(report.server.headerArrived);
        EXPECT_TRUE(report.client.cut);
        break;
    default:
        EXPECT_EQ(report.tls, wz::host::TlsDecision::Pass);
        EXPECT_THAT(m_log.Entries(), IsEmpty());
        EXPECT_EQ(report.server.message.body, "q1q2");
        ExpectClient(report.client, ClientGets::Original);
        break;
    }
    EXPECT_TRUE(report.ended);
}

INSTANTIATE_TEST_SUITE_P(Actions, TlsTest,
                         ::testing::Values(ssl::FilterAction::Pass, ssl::FilterAction::Decode,
                                           ssl::FilterAction::Block));

// Counts the filters it made and those still alive; each decodes.
class CountingConnectionFilterFactory : public ssl::IConnectionFilterFactory,
                                        public oxa::ObjectRootEx<oxa::NoServiceStrategy>,
                                        oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<ssl::IConnectionFilterFactory>;

    // Keeps count through its constructor and destructor, so alive follows the real lifetime of
    // the object and not the calls on it. It refers to the factory's counter, so the factory must
    // outlive its filters.
    class Filter : public ConnectionFilter
    {
    public:
        explicit Filter(int& alive) : ConnectionFilter(ssl::FilterAction::Decode), m_alive(alive)
        {
            ++m_alive;
        }
        ~Filter()
        {
            --m_alive;
        }

    private:
        int& m_alive;
    };

    oxa::result_t CreateFilter(ssl::ISslConnection* /*connection*/, ssl::IConnectionFilter** filter) noexcept override
    {
        // made counts creations and does not go down, while alive falls again when a filter is
        // destroyed. Together they tell one filter per connection from one per registration.
        ++made;
        *filter = MakeHostObject<Filter>(alive).Detach();
        return oxa::result::Ok;
    }

    int made = 0;
    int alive = 0;
};

// A feature that registers its request side (slot 3) and its response side (slot 5) with one TLS
// binding has one connection filter for each connection, which lives as long as the connection.
TEST_F(PipelineTest, ABindingGivenWithBothSidesRunsOncePerConnectionAndLivesAsLongAsIt)
{
    // Stays in scope for the whole test, which keeps the counters valid for the filters and
    // readable after the exchanges.
    const auto tlsFactory = MakeHostObject<CountingConnectionFilterFactory>();
    const auto requestFactory = MakeHostObject<ScriptedFactory<RequestTraits>>(1U, m_log, RequestHooks{});
    const auto responseFactory = MakeHostObject<ScriptedFactory<ResponseTraits>>(1U, m_log, ResponseHooks{});
    const auto requestDescriptor = Descriptor(1, 0, 0);
    const auto responseDescriptor = Descriptor(1, 2, 0);
    pipeline::SslFilterBinding binding;
    binding.factory = oxa::objptr_t<ssl::IConnectionFilterFactory>(tlsFactory.Get());
    binding.filterId = 0x57;
    binding.value = 10;
    binding.present = true;
    pipeline::RegistrationCookie requestCookie;
    pipeline::RegistrationCookie responseCookie;
    // Two separate calls get the same binding. The pipeline must see that both name one TLS filter
    // and not run it twice for a connection.
    ASSERT_EQ(Registrar()->RegisterRequestFilter(&requestDescriptor, requestFactory.Get(), &binding, &requestCookie),
              oxa::result::Ok);
    ASSERT_EQ(
        Registrar()->RegisterResponseFilter(&responseDescriptor, responseFactory.Get(), &binding, &responseCookie),
        oxa::result::Ok);
    m_request.url = "https://www.example.org/";
    m_request.tls = wz::host::TlsRequest{"www.example.org", {}};

    for (int connection = 1; connection <= 2; ++connection) {
        const auto exchange = m_pipeline->Begin(m_request);
        // The filter is made as soon as the exchange begins. The count is 1 and then 2 in the two
        // rounds; a filter for each registration would give 2 and 4.
        EXPECT_EQ(tlsFactory->made, connection);
        exchange->ClientEnds();
        exchange->ServerResponds(m_response);
        exchange->ServerSends("r1");
        EXPECT_EQ(tlsFactory->alive, 1) << "the filter lives while its connection does";
        exchange->ServerEnds();
        EXPECT_EQ(exchange->Report().tls, wz::host::TlsDecision::Decode);
        // The exchange object still exists here, so the filter goes at the end of the connection
        // and not with the object.
        EXPECT_EQ(tlsFactory->alive, 0) << "and goes with it";
    }
    EXPECT_THAT(m_log.Of("request 1 create"), ElementsAre("request 1 create", "request 1 create"));
    EXPECT_THAT(m_log.Of("response 1 create"), ElementsAre("response 1 create", "response 1 create"));
}

// Answers its link with a 302 to the page the link was made for.
class LinkFilter : public url_processor::IUrlFilter, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<url_processor::IUrlFilter>;

    // Stores references, so the pipeline and the log must outlive the filter.
    LinkFilter(wz::host::HttpPipeline& pipeline, Log& log) : m_pipeline(pipeline), m_log(log)
    {}

    // Writes a log entry, so a test can see whether the link filter was asked, and answers with a
    // redirect made from the request header. The result of the factory call is passed on
    // unchanged.
    oxa::result_t OnLinkRequested(oxa::IObject* /*session*/, const oxa::string8_t* /*link*/,
                                  http::IRequestMessageHeader* request, http::IHttpMessage** response) noexcept override
    {
        m_log.Add("link requested");
        return m_pipeline.MessageFactory()->CreateMessageForUrl(request, "http://www.example.org/page", response);
    }

private:
    wz::host::HttpPipeline& m_pipeline;
    Log& m_log;
};

// A URL that belongs to a registered link is answered by its filter. The HTTP filters of
// registration 1 are not asked, and no request reaches the server.
TEST_F(PipelineTest, ALinkGoesToItsFilterAloneAndNoServerIsAsked)
{
    RegisterBoth(1);
    oxa::objptr_t<url_processor::IUrlFilterRegistry> registry;
    ASSERT_EQ(m_pipeline->Links().Processor()->GetRegistry(registry.Receive()), oxa::result::Ok);
    oxa::string8_t link;
    // The registry writes the link's text, so the test does not fix it but uses whatever it gets
    // as the URL of the request.
    ASSERT_EQ(registry->RegisterFilter(MakeHostObject<LinkFilter>(*m_pipeline, m_log).Get(), &link), oxa::result::Ok);
    m_request.url = std::string(link.view());

    const auto report = RunOnce();

    EXPECT_THAT(m_log.Entries(), ElementsAre("link requested"));
    // The result of the link filter's callback; it stays empty when no link filter was asked, as
    // the next test shows.
    EXPECT_EQ(report.link, oxa::result::Ok);
    EXPECT_EQ(report.client.message.startLine, "HTTP/1.1 302 Found");
    EXPECT_THAT(report.client.message.fields,
                Contains(wz::host::HeaderField{"Location", "http://www.example.org/page"}));
    EXPECT_FALSE(report.server.headerArrived);
    EXPECT_TRUE(report.ended);
}

// The request names a valid link, but a TLS filter blocks the connection first. The link filter
// must not run, and the client gets no redirect.
TEST_F(PipelineTest, OverTlsALinkWaitsForTheConnectionFilters)
{
    constexpr std::uint32_t TlsFilterId = 0x56;
    oxa::objptr_t<url_processor::IUrlFilterRegistry> registry;
    ASSERT_EQ(m_pipeline->Links().Processor()->GetRegistry(registry.Receive()), oxa::result::Ok);
    oxa::string8_t link;
    ASSERT_EQ(registry->RegisterFilter(MakeHostObject<LinkFilter>(*m_pipeline, m_log).Get(), &link), oxa::result::Ok);
    const ssl::SslFilterDescriptor descriptor{TlsFilterId, 1};
    std::uint32_t cookie = 0;
    // Registered directly with the TLS registrar and without any HTTP filter, so the block rests
    // on the connection filter alone.
    ASSERT_EQ(m_pipeline->Tls().Registrar()->RegisterFilter(
                  &descriptor, MakeHostObject<ConnectionFilter>(ssl::FilterAction::Block).Get(), &cookie),
              oxa::result::Ok);
    m_request.url = std::string(link.view());
    m_request.tls = wz::host::TlsRequest{"wz-link.example.com", {}};

    // Begin is enough, as the TLS decision falls there, before the client sends anything. The
    // report is copied, so it outlives the temporary exchange.
    const auto report = m_pipeline->Begin(m_request)->Report();

    EXPECT_THAT(m_log.Entries(), IsEmpty());
    EXPECT_FALSE(report.link);
    EXPECT_EQ(report.tls, wz::host::TlsDecision::Block);
    EXPECT_EQ(report.tlsBlockedBy, TlsFilterId);
    EXPECT_FALSE(report.client.headerArrived);
    EXPECT_TRUE(report.client.cut);
    EXPECT_TRUE(report.ended);
}

// Publishing must make the pipeline's own services and those of its links and TLS filters
// available through one locator.
TEST_F(PipelineTest, PublishesItsServicesWithThoseOfItsLinksAndTlsFilters)
{
    wz::host::ServiceLocator locator;
    m_pipeline->PublishIn(locator);
    // Takes the interface from the type of the argument, asks the locator for that interface's Iid
    // and compares pointers, so an equal but separate object would fail.
    const auto expectServed = [&]<class I>(const oxa::objptr_t<I>& expected) {
        oxa::objptr_t<I> served;
        EXPECT_EQ(locator.GetService(I::Iid, 0, served.ReceiveObject()), oxa::result::Ok);
        EXPECT_EQ(served, expected);
    };

    expectServed(m_pipeline->Service());
    expectServed(m_pipeline->ServiceV1());
    expectServed(m_pipeline->MessageFactory());
    // The links and TLS filters make a new object for each caller: what it serves is theirs.
    oxa::objptr_t<url_processor::ICustomUrlProcessor> processor;
    ASSERT_EQ(locator.GetService(url_processor::ICustomUrlProcessor::Iid, 0, processor.ReceiveObject()),
              oxa::result::Ok);
    oxa::objptr_t<url_processor::IUrlFilterRegistry> registry;
    ASSERT_EQ(processor->GetRegistry(registry.Receive()), oxa::result::Ok);
    oxa::string8_t link;
    ASSERT_EQ(registry->RegisterFilter(MakeHostObject<LinkFilter>(*m_pipeline, m_log).Get(), &link), oxa::result::Ok);
    // Identity proves nothing for an object made anew for each caller, so the test uses it: a link
    // registered through the served processor must show up in the pipeline's own count.
    EXPECT_EQ(m_pipeline->Links().LinkCount(), 1U);
    oxa::objptr_t<ssl::ISslFilterRegistrar> tlsRegistrar;
    EXPECT_EQ(locator.GetService(ssl::ISslFilterRegistrar::Iid, 0, tlsRegistrar.ReceiveObject()), oxa::result::Ok);
    EXPECT_TRUE(tlsRegistrar);
}

} // namespace
} // namespace pipeline_test
