/*
 * Plays the engine's side of a session and checks what passes between it and the host. A test
 * fills in the script, makes a factory in some mode, opens a session and sends a request and
 * perhaps a response through it. During those calls the script's callbacks receive a header and a
 * controller, which pass their calls on to the fakes of the fixture, and the fakes record what
 * arrived. Scripts that expect a response set needsResponse while handling the request. The script
 * and the fakes are shared by everything in one test, so results can be changed between calls or
 * even in the middle of one.
 */
#include "dnt_test_host.h"
#include "internal/oxa/object_client.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "wz/dnt_engine/engine.h"
#include "wz/dnt_engine/message.h"
#include "wz/dnt_facade/dnt_facade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace wz::tests::dnt_facade {
namespace {

using wz::dnt_engine::IHttpSessionController;
using wz::dnt_engine::IHttpSessionController2;
using wz::dnt_engine::ProcessingResult;
using wz::dnt_engine::TrackingServiceCategory;
using wz::dnt_facade::DntFacadeSettings;

constexpr std::uint32_t BlockMode = 1;
constexpr std::uint32_t MonitorMode = 2;
constexpr const char* BlockPage = "<html>tracker</html>";

// Builds the range from pointers into the text and copies nothing here, so the string has to stay
// alive while the range is read. An empty text gives two equal pointers.
http::ByteRange BodyOf(const std::string& text)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(text.data()); // NOLINT(*-reinterpret-cast): the bytes
    return {begin, begin + text.size()};
}

// Owns one facade and the fakes that stand for the host's side of an exchange. Tests normally go
// through FactoryInMode, which puts settings in force before the first session.
class DntSessionTest : public DntHost
{
protected:
    // A factory of a facade in `mode` that excludes `www.example.org`.
    oxa::objptr_t<wz::dnt_facade::IDntSessionFactory> FactoryInMode(std::uint32_t mode)
    {
        DntFacadeSettings settings;
        settings.processingMode = mode;
        settings.siteExclusions.push_back({Wide("www.example.org"), false});
        // A fatal assertion needs a function returning void, so a failure is recorded here and the
        // factory is returned all the same.
        EXPECT_EQ(m_facade->SetSettings(settings), oxa::result::Ok);
        return SessionFactoryOf(m_facade.Get());
    }
    // The service made by the latest settings. It may be called only after FactoryInMode, because
    // the list is empty until settings have been given and back() needs an element.
    FakeEngineService& Service()
    {
        return *engine.services.back();
    }
    // Belongs to the engine and not to a service, so callbacks can be set before the factory and
    // the session exist, as most tests do.
    SessionScript& Script()
    {
        return *engine.script;
    }

    // The facade gets the fixture's own fakes, so what a callback does through the objects it is
    // handed can be read from them afterwards.
    oxa::result_t Request(wz::dnt_facade::IDntSession& session, bool& replaced, bool& needsResponse)
    {
        return session.ProcessRequest(&requestHeader, &requestController, &replaced, &needsResponse);
    }
    // The request header goes along with the response, since a message that replaces the response
    // is still made for that request.
    oxa::result_t Response(wz::dnt_facade::IDntSession& session)
    {
        return session.ProcessResponse(&requestHeader, &responseHeader, &responseController);
    }
    // The request and then its response through `session`; each is to succeed.
    void Exchange(wz::dnt_facade::IDntSession& session)
    {
        bool replaced = false;
        bool needsResponse = false;
        // A failed assertion leaves just this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(Request(session, replaced, needsResponse), oxa::result::Ok);
        ASSERT_EQ(Response(session), oxa::result::Ok);
    }

public:
    FakeRequestHeader requestHeader;
    FakeResponseHeader responseHeader;
    FakeRequestController requestController;
    FakeResponseController responseController;

private:
    // Declared after the fakes and therefore destroyed before them.
    oxa::objptr_t<wz::dnt_facade::IFactorySettings> m_facade = MakeFacade();
};

// One page and what the engine is told about it. The expected URL is separate from the given one
// because the engine receives the normalized form.
struct SessionCase
{
    std::string name;
    std::uint32_t mode;
    std::string url;
    std::string expectedUrl;
    bool expectedSkip;

    friend void PrintTo(const SessionCase& tested, std::ostream* out)
    {
        *out << tested.name;
    }
};

class SessionParameters : public DntSessionTest, public ::testing::WithParamInterface<SessionCase>
{};

TEST_P(SessionParameters, NameThePageAndWhetherToSkipIt)
{
    const auto& tested = GetParam();
    const auto factory = FactoryInMode(tested.mode);
    // The session is not kept: its parameters are recorded when it is created, and no request is
    // needed to see them.
    SessionOf(*factory, tested.url);
    ASSERT_EQ(Service().sessionParameters.size(), 1U);
    EXPECT_EQ(Narrow(Service().sessionParameters[0].url), tested.expectedUrl);
    EXPECT_EQ(Service().sessionParameters[0].skipProcessing, tested.expectedSkip);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SessionParameters,
    ::testing::Values(
        SessionCase{"WhiteListedInBlockMode", BlockMode, "http://www.example.org/News?a=B",
                    "http://www.example.org/News?a=B", true},
        SessionCase{"NormalizedInBlockMode", BlockMode, "HTTP://Shop.Example.NET/Cart", "http://shop.example.net/Cart",
                    false},
        // The exclusion covers its exact host alone.
        SessionCase{"SubdomainOfExclusion", BlockMode, "http://a.www.example.org/", "http://a.www.example.org/", false},
        SessionCase{"MonitorMode", MonitorMode, "http://shop.example.net/", "http://shop.example.net/", true},
        SessionCase{"EmptyInBlockMode", BlockMode, "", "", false},
        SessionCase{"EmptyInMonitorMode", MonitorMode, "", "", true},
        // Neither mode: the engine is not told to skip.
        SessionCase{"ModeZero", 0, "http://shop.example.net/", "http://shop.example.net/", false}),
    [](const auto& tested) { return tested.param.name; });

TEST_F(DntSessionTest, AFailedEngineSessionHandsOutNothing)
{
    const auto factory = FactoryInMode(BlockMode);
    Service().sessionResult = HostFailure;
    oxa::objptr_t<wz::dnt_facade::IDntSession> session;
    EXPECT_EQ(factory->CreateSession(Wide("http://shop.example.net/"), session.Receive()), HostFailure);
    EXPECT_FALSE(session);
    // A page whose host the URL parser rejects.
    EXPECT_EQ(factory->CreateSession(Wide("http://["), session.Receive()), ContractViolation);
    // Counts the first attempt, which the engine saw and refused. The URL that cannot be parsed
    // failed earlier and never got to the engine.
    EXPECT_EQ(Service().sessionParameters.size(), 1U);
}

TEST_F(DntSessionTest, AsksTheEngineWhetherToDecode)
{
    const auto factory = FactoryInMode(BlockMode);
    const auto approver = oxa::query_interface_cast<wz::dnt_facade::IProcessingApprover>(factory.Get());
    bool required = false;
    ASSERT_EQ(approver->IsDecodingRequired("tracker.example.net", &required), oxa::result::Ok);
    EXPECT_TRUE(required);
    Service().decodingRequired = false;
    // This host is on the white list of FactoryInMode, yet the question still goes to the engine,
    // as the recorded domains show. The exclusion affects sessions and not this answer.
    ASSERT_EQ(approver->IsDecodingRequired("www.example.org", &required), oxa::result::Ok);
    EXPECT_FALSE(required);
    Service().decodingResult = HostFailure;
    EXPECT_EQ(approver->IsDecodingRequired("www.example.org", &required), HostFailure);

    EXPECT_EQ(Service().domains,
              (std::vector<std::string>{"tracker.example.net", "www.example.org", "www.example.org"}));
    // Three questions but two lines: the one the engine failed to answer is not traced as a
    // response.
    EXPECT_EQ(
        Traced(700, "DNT Engine response."),
        (std::vector<std::string>{"DNT Engine response. SSL decoding for domain: tracker.example.net, required: 1",
                                  "DNT Engine response. SSL decoding for domain: www.example.org, required: 0"}));
}

TEST_F(DntSessionTest, CopiesTheEngineVerdictOut)
{
    Script().onVerdict = [](DntVerdict* verdict) {
        verdict->result = ProcessingResult::Blocked;
        verdict->trackingServiceInfo = {u"Counter", 5, TrackingServiceCategory::AdAgency};
        return oxa::result::Ok;
    };
    // The factory is a temporary and is released at the end of this statement, so the session has
    // to work without anyone else holding its factory.
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    DntVerdict verdict;
    // Differs from what the script answers, so a category that was not copied would show up in the
    // comparison.
    verdict.trackingServiceInfo.category = TrackingServiceCategory::WebBug;
    ASSERT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);

    EXPECT_EQ(verdict, (DntVerdict{ProcessingResult::Blocked, {u"Counter", 5, TrackingServiceCategory::AdAgency}}));
    const std::string text =
        "{ result: Blocked (2), trackingServiceInfo: { name: Counter, id: 5, category: AdAgency (3)}}";
    // The verdict is traced twice, first as the engine gave it and then as the facade hands it on.
    // Here both texts are the same.
    EXPECT_EQ(Traced(700, "DNT "),
              (std::vector<std::string>{"DNT engine verdict: " + text, "DNT facade verdict: " + text}));
}

TEST_F(DntSessionTest, AnUntouchedVerdictIsTheDefault)
{
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    // Filled with old values on purpose. With no verdict callback set the caller must still get a
    // fresh default, so whatever was in the structure is overwritten.
    DntVerdict verdict{ProcessingResult::Detected, {u"Old", 9, TrackingServiceCategory::WebBug}};
    ASSERT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
    EXPECT_EQ(verdict, (DntVerdict{ProcessingResult::NotDetected, {u"", 0, TrackingServiceCategory::SocialNetwork}}));
}

// The engine's enum values are not checked against the known ones. A value without a name must
// neither fail the call nor lose its number.
TEST_F(DntSessionTest, WritesValuesWithoutANameAsNumbers)
{
    Script().onVerdict = [](DntVerdict* verdict) {
        // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as an engine may answer it
        verdict->result = static_cast<ProcessingResult>(7);
        // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): as an engine may answer it
        verdict->trackingServiceInfo.category = static_cast<TrackingServiceCategory>(9);
        return oxa::result::Ok;
    };
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    DntVerdict verdict;
    ASSERT_EQ(session->GetVerdict(&verdict), oxa::result::Ok);
    // The name is left blank but the space after it stays, hence two spaces before (7) and (9). A
    // known value reads like Blocked (2).
    EXPECT_EQ(Traced(700, "DNT facade verdict: "),
              (std::vector<std::string>{
                  "DNT facade verdict: { result:  (7), trackingServiceInfo: { name: , id: 0, category:  (9)}}"}));
}

TEST_F(DntSessionTest, AFailedVerdictLeavesTheCallersAlone)
{
    Script().onVerdict = [](DntVerdict* verdict) {
        // Written before the failure is returned. The caller's verdict must not show it, so the
        // facade may copy the result out only after the engine has succeeded.
        verdict->result = ProcessingResult::Blocked;
        return HostFailure;
    };
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    DntVerdict verdict{ProcessingResult::Detected, {u"Old", 9, TrackingServiceCategory::WebBug}};
    EXPECT_EQ(session->GetVerdict(&verdict), HostFailure);
    EXPECT_EQ(verdict, (DntVerdict{ProcessingResult::Detected, {u"Old", 9, TrackingServiceCategory::WebBug}}));
}

// The engine's own codes come back unchanged from both calls. The response reaches the engine even
// though the request before it has failed.
TEST_F(DntSessionTest, EngineFailuresReachTheCaller)
{
    Script().onRequest = [](auto&, auto&, bool* needsResponse) {
        *needsResponse = true;
        return HostFailure;
    };
    Script().onResponse = [](auto&, auto&) { return static_cast<oxa::result_t>(0x80000222U); };
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    bool replaced = false;
    bool needsResponse = false;
    EXPECT_EQ(Request(*session, replaced, needsResponse), HostFailure);
    EXPECT_EQ(Response(*session), static_cast<oxa::result_t>(0x80000222U));
    EXPECT_FALSE(replaced);
}

TEST_F(DntSessionTest, HeaderProxiesForwardSlotsThreeToTen)
{
    // One answer for all slots. It has to come back to the engine as it is, whichever method was
    // called.
    requestHeader.answer = static_cast<oxa::result_t>(0x8000004CU);
    requestHeader.fieldValue = "http://www.example.org/";
    std::vector<oxa::result_t> answers;
    oxa::string8_t value;
    Script().onRequest = [&](wz::dnt_engine::IRequestMessageHeader& header, auto&, bool* needsResponse) {
        // A braced list is evaluated from left to right, so the calls arrive in the order of the
        // slots, 3 to 10. The recorded calls below depend on that order.
        answers = {header.SetField("DNT", "1"), header.RemoveField("Cookie"),
                   header.Reserved5(),          header.GetField("Referer", &value),
                   header.Reserved7(),          header.Reserved8(),
                   header.Reserved9(),          header.Reserved10()};
        *needsResponse = true;
        return oxa::result::Ok;
    };
    oxa::string8_t responseValue;
    Script().onResponse = [&](wz::dnt_engine::IResponseMessageHeader& header, auto&) {
        for (const oxa::result_t answer :
             {header.SetField("Set-Cookie", ""), header.RemoveField("ETag"), header.Reserved5(),
              header.GetField("Location", &responseValue), header.Reserved7(), header.Reserved8(), header.Reserved9(),
              header.Reserved10()}) {
            answers.push_back(answer);
        }
        return oxa::result::Ok;
    };
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    bool replaced = false;
    bool needsResponse = false;
    ASSERT_EQ(Request(*session, replaced, needsResponse), oxa::result::Ok);
    EXPECT_TRUE(needsResponse);
    // Changed between request and response, so the second eight answers can be told from the first
    // and show which header they came from.
    responseHeader.answer = HostFailure;
    ASSERT_EQ(Response(*session), oxa::result::Ok);

    using Call = FakeRequestHeader::Call;
    // Each entry is the slot, the field name and the value. Slots without arguments leave both
    // texts empty, and so does the value of slot 6, which is an output.
    EXPECT_EQ(requestHeader.calls, (std::vector<Call>{{3, "DNT", "1"},
                                                      {4, "Cookie", ""},
                                                      {5, "", ""},
                                                      {6, "Referer", ""},
                                                      {7, "", ""},
                                                      {8, "", ""},
                                                      {9, "", ""},
                                                      {10, "", ""}}));
    // Eight answers from the request header, then eight from the response header, 16 in the order
    // in which they were collected.
    std::vector<oxa::result_t> expected(8, static_cast<oxa::result_t>(0x8000004CU));
    expected.insert(expected.end(), 8, HostFailure);
    EXPECT_EQ(answers, expected);
    // The field's value arrives along with the code, whatever that code is.
    EXPECT_EQ(Narrow(value), "http://www.example.org/");
    EXPECT_EQ(responseHeader.calls, (std::vector<FakeResponseHeader::Call>{{3, "Set-Cookie", ""},
                                                                           {4, "ETag", ""},
                                                                           {5, "", ""},
                                                                           {6, "Location", ""},
                                                                           {7, "", ""},
                                                                           {8, "", ""},
                                                                           {9, "", ""},
                                                                           {10, "", ""}}));
    // Forwarded answers are no failures of the proxies: nothing is traced.
    EXPECT_TRUE(Traced(300, "").empty());
    // The proxies kept no reference once the calls were over.
    EXPECT_EQ(requestHeader.References(), 0);
    EXPECT_EQ(responseHeader.References(), 0);
}

// Both proxies answer 0 to AddRef and Release, so an engine cannot hold on to one by counting. The
// interfaces queried here are accordingly not released.
TEST_F(DntSessionTest, ProxiesAreNotCounted)
{
    std::vector<std::uint32_t> counts;
    Script().onRequest = [&](wz::dnt_engine::IRequestMessageHeader& header, IHttpSessionController& controller, bool*) {
        counts = {header.AddRef(), header.Release(), controller.AddRef(), controller.Release()};
        void* face = nullptr;
        counts.push_back(static_cast<std::uint32_t>(header.QueryInterface(0, &face)));
        // Interface 0 must lead back to the very same header object, recorded as 1.
        counts.push_back(face == &header ? 1 : 0);
        counts.push_back(static_cast<std::uint32_t>(controller.QueryInterface(IHttpSessionController2::Iid, &face)));
        // The request proxy does not pass for a response header. This is the one refusal among the
        // eight values.
        counts.push_back(
            static_cast<std::uint32_t>(header.QueryInterface(wz::dnt_engine::IResponseMessageHeader::Iid, &face)));
        return oxa::result::Ok;
    };
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    bool replaced = false;
    bool needsResponse = false;
    ASSERT_EQ(Request(*session, replaced, needsResponse), oxa::result::Ok);
    EXPECT_EQ(counts,
              (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 1, 0, static_cast<std::uint32_t>(oxa::result::NoInterface)}));
}

// The engine gives just a new target, while the host's header wants a whole line. The proxy
// therefore reads the current line and writes it back with method and version kept: POST
// /track?id=1 becomes POST /clean.
TEST_F(DntSessionTest, RequestFirstLineChangesOnlyItsTarget)
{
    requestHeader.requestLine = {"/track?id=1", "POST", "HTTP/1.1"};
    wz::dnt_engine::RequestFirstLine read;
    oxa::result_t written = oxa::result::Ok;
    Script().onRequest = [&](wz::dnt_engine::IRequestMessageHeader& header, auto&, bool*) {
        oxa::CheckResult(header.GetFirstLine(&read));
        written = header.SetFirstLine("/clean");
        return oxa::result::Ok;
    };
    // The host refuses the write. The code goes back to the engine as the result of SetFirstLine,
    // and the request itself still succeeds, because the script returns Ok.
    requestHeader.writeResult = static_cast<oxa::result_t>(0x8000006AU);
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    bool replaced = false;
    bool needsResponse = false;
    ASSERT_EQ(Request(*session, replaced, needsResponse), oxa::result::Ok);

    EXPECT_EQ(Narrow(read.target), "/track?id=1");
    EXPECT_EQ(Narrow(read.method), "POST");
    EXPECT_EQ(Narrow(read.version), "HTTP/1.1");
    EXPECT_EQ(requestHeader.writtenLines, (std::vector<std::vector<std::string>>{{"/clean", "POST", "HTTP/1.1"}}));
    EXPECT_EQ(written, static_cast<oxa::result_t>(0x8000006AU));
}

TEST_F(DntSessionTest, FirstLineReadFailuresReachTheEngine)
{
    requestHeader.lineResult = HostFailure;
    responseHeader.lineResult = HostFailure;
    std::vector<oxa::result_t> answers;
    Script().onRequest = [&](wz::dnt_engine::IRequestMessageHeader& header, auto&, bool* needsResponse) {
        wz::dnt_engine::RequestFirstLine line;
        // Setting the line fails as well, since it has to read the method and version first.
        // Nothing may be written then, which the empty list of written lines confirms.
        answers = {header.GetFirstLine(&line), header.SetFirstLine("/x")};
        *needsResponse = true;
        return oxa::result::Ok;
    };
    Script().onResponse = [&](wz::dnt_engine::IResponseMessageHeader& header, auto&) {
        wz::dnt_engine::ResponseFirstLine line;
        answers.push_back(header.GetFirstLine(&line));
        return oxa::result::Ok;
    };
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    ASSERT_NO_FATAL_FAILURE(Exchange(*session));
    // Two answers from the request and one from the response.
    EXPECT_EQ(answers, std::vector<oxa::result_t>(3, HostFailure));
    EXPECT_TRUE(requestHeader.writtenLines.empty());
}

TEST_F(DntSessionTest, ResponseFirstLineIsCopied)
{
    responseHeader.statusLine = {"HTTP/1.0", 404, "Not Found"};
    wz::dnt_engine::ResponseFirstLine read;
    Script().onRequest = [](auto&, auto&, bool* needsResponse) {
        *needsResponse = true;
        return oxa::result::Ok;
    };
    Script().onResponse = [&](wz::dnt_engine::IResponseMessageHeader& header, auto&) {
        // Returns the result of the read as the engine's own, so a failed read would also fail the
        // exchange.
        return header.GetFirstLine(&read);
    };
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    ASSERT_NO_FATAL_FAILURE(Exchange(*session));
    EXPECT_EQ(Narrow(read.version), "HTTP/1.0");
    EXPECT_EQ(read.statusCode, 404);
    EXPECT_EQ(Narrow(read.reason), "Not Found");
}

// The face through which the engine replaces the message: the first asks the factory's slot 3,
// the second its slot 5 with a maximum age of 0.
struct FaceCase
{
    std::string name;
    bool secondFace;
    std::uint32_t expectedSlot;

    friend void PrintTo(const FaceCase& tested, std::ostream* out)
    {
        *out << tested.name;
    }
};

// Runs its tests once per face. Both faces must behave alike towards the host and differ only in
// the factory slot they use.
class ReplacedRequest : public DntSessionTest, public ::testing::WithParamInterface<FaceCase>
{
protected:
    oxa::result_t ReplaceThrough(IHttpSessionController& controller)
    {
        // A named string, so the bytes stay valid until either replacement has returned.
        const std::string body = BlockPage;
        if (!GetParam().secondFace) {
            return controller.ReplaceMessage("text/html", BodyOf(body));
        }
        oxa::objptr_t<IHttpSessionController2> second;
        // The second face is reached from the same controller by a query, and the smart pointer
        // releases it on return.
        oxa::CheckResult(controller.QueryInterface(IHttpSessionController2::Iid, second.ReceiveObject()));
        return second->ReplaceMessage("text/html", BodyOf(body));
    }
};

TEST_P(ReplacedRequest, AnswersTheClientWithTheFactorysMessage)
{
    oxa::result_t answer = oxa::result::Ok;
    // Starts as true, so the false expected below can only come from the callback having read the
    // flag.
    bool replacedDuringCall = true;
    // The flag itself is declared after the script, so the callback reaches it through this
    // pointer. It must be set before the request is sent, as the callback reads through it.
    bool* replacedFlag = nullptr;
    Script().onRequest = [&](auto&, IHttpSessionController& controller, bool*) {
        replacedDuringCall = *replacedFlag;
        answer = ReplaceThrough(controller);
        return oxa::result::Ok;
    };
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    bool replaced = false;
    bool needsResponse = false;
    replacedFlag = &replaced;
    ASSERT_EQ(Request(*session, replaced, needsResponse), oxa::result::Ok);

    EXPECT_EQ(answer, oxa::result::Ok);
    EXPECT_FALSE(replacedDuringCall);
    EXPECT_TRUE(replaced);
    ASSERT_EQ(messages.requests.size(), 1U);
    EXPECT_EQ(messages.requests[0].slot, GetParam().expectedSlot);
    // The message is made for the host's own header and not for the proxy that the engine sees.
    EXPECT_EQ(messages.requests[0].request, &requestHeader);
    EXPECT_EQ(messages.requests[0].contentType, "text/html");
    EXPECT_EQ(messages.requests[0].maxAge, 0U);
    EXPECT_EQ(messages.requests[0].body, BlockPage);
    EXPECT_EQ(requestController.given, (std::vector<http::IHttpMessage*>{&messages.message}));
    // The facade must give back its reference to the message once the host's controller has it,
    // and keep none to the controller.
    EXPECT_EQ(messages.message.References(), 0);
    EXPECT_EQ(requestController.References(), 0);
}

TEST_P(ReplacedRequest, StaysUnreplacedWhenTheHostRefuses)
{
    std::vector<oxa::result_t> answers;
    Script().onRequest = [&](auto&, IHttpSessionController& controller, bool*) {
        // First the factory makes a message and the host's controller turns it down. Then the
        // controller would accept, but the factory fails, so the controller is not called again
        // and its list stays at one entry.
        requestController.result = HostFailure;
        answers.push_back(ReplaceThrough(controller));
        requestController.result = oxa::result::Ok;
        messages.result = static_cast<oxa::result_t>(0x80000222U);
        answers.push_back(ReplaceThrough(controller));
        return oxa::result::Ok;
    };
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    bool replaced = false;
    bool needsResponse = false;
    ASSERT_EQ(Request(*session, replaced, needsResponse), oxa::result::Ok);

    EXPECT_EQ(answers, (std::vector<oxa::result_t>{HostFailure, static_cast<oxa::result_t>(0x80000222U)}));
    // A failed replacement must not be reported as done. The engine learns of it through the
    // answer, while the request goes on and succeeds.
    EXPECT_FALSE(replaced);
    EXPECT_EQ(requestController.given.size(), 1U);
    EXPECT_EQ(messages.message.References(), 0);
}

TEST_P(ReplacedRequest, ReplacesTheResponseWhenTheHostStillCan)
{
    std::vector<oxa::result_t> answers;
    Script().onRequest = [](auto&, auto&, bool* needsResponse) {
        *needsResponse = true;
        return oxa::result::Ok;
    };
    Script().onResponse = [&](auto&, IHttpSessionController& controller) {
        answers.push_back(ReplaceThrough(controller));
        // The host's controller still answers Ok from here on but reports status 1. The facade has
        // to look at the status too, and turns this into Unexpected.
        responseController.replaceStatus = 1;
        answers.push_back(ReplaceThrough(controller));
        return oxa::result::Ok;
    };
    const auto session = SessionOf(*FactoryInMode(BlockMode));
    ASSERT_NO_FATAL_FAILURE(Exchange(*session));

    EXPECT_EQ(answers, (std::vector<oxa::result_t>{oxa::result::Ok, oxa::result::Unexpected}));
    ASSERT_EQ(messages.requests.size(), 2U);
    EXPECT_EQ(messages.requests[1].slot, GetParam().expectedSlot);
    EXPECT_EQ(messages.requests[1].request, &requestHeader);
    // The second message was handed over like the first. The missing replacement shows only
    // afterwards, in the status, and that is the single trace at level 300.
    EXPECT_EQ(responseController.given, (std::vector<http::IHttpMessage*>{&messages.message, &messages.message}));
    EXPECT_EQ(responseController.collectors, (std::vector<pipeline::IFilter*>{nullptr, nullptr}));
    // The status is 0 each time the controller is called, so the 1 it reports is its own and
    // nothing left from an earlier call.
    EXPECT_EQ(responseController.statusSeen, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(Traced(300, ""), (std::vector<std::string>{"ReplaceMessage done but status is not Replaced: 1"}));
    // Both messages were let go.
    EXPECT_EQ(messages.message.References(), 0);
    EXPECT_EQ(responseController.References(), 0);
}

// The first face uses the refusal slot and the second the success slot.
INSTANTIATE_TEST_SUITE_P(Faces, ReplacedRequest,
                         ::testing::Values(FaceCase{"Refusal", false, FakeMessageFactory::RefusalSlot},
                                           FaceCase{"Success", true, FakeMessageFactory::SuccessSlot}),
                         [](const auto& tested) { return tested.param.name; });

// Unlike the four mandatory services, a missing message factory does not stop the facade from
// being built. It comes to light when the engine tries to replace a message.
TEST_F(DntSessionTest, ReplacingNeedsTheMessageFactory)
{
    host::ServiceLocator withoutFactory{&core.locator};
    withoutFactory.Publish<app_core::IUrlTextNormalizer>(&normalizer);
    withoutFactory.Publish<wz::dnt_engine::IDntServiceFactory>(&engine);
    withoutFactory.Publish<wz::dnt_facade::IDntSiteClassifier>(&classifier);
    // Held for the whole test, as the locator is given the plain pointer.
    const auto matchers = oxa::GetInterface<services::url_processing::IUrlMatcherFactory>(&locator);
    withoutFactory.Publish<services::url_processing::IUrlMatcherFactory>(matchers.Get());
    oxa::objptr_t<wz::dnt_facade::IFactorySettings> facade;
    ASSERT_EQ(CreateFacade(&withoutFactory, facade), oxa::result::Ok);
    DntFacadeSettings settings;
    settings.processingMode = BlockMode;
    ASSERT_EQ(facade->SetSettings(settings), oxa::result::Ok);

    oxa::result_t answer = oxa::result::Ok;
    Script().onRequest = [&](auto&, IHttpSessionController& controller, bool*) {
        // The temporary string made from the page lasts until this call has returned, which is as
        // long as the range needs it.
        answer = controller.ReplaceMessage("text/html", BodyOf(BlockPage));
        return oxa::result::Ok;
    };
    const auto session = SessionOf(*SessionFactoryOf(facade.Get()));
    bool replaced = false;
    bool needsResponse = false;
    ASSERT_EQ(Request(*session, replaced, needsResponse), oxa::result::Ok);
    // The lookup failure goes to the engine as the answer. The request succeeds and counts as not
    // replaced.
    EXPECT_EQ(answer, oxa::result::NotFound);
    EXPECT_FALSE(replaced);
}

} // namespace
} // namespace wz::tests::dnt_facade
