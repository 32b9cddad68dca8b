// The response filter as a feature gets it from the provider: which exchanges it takes, what it
// tells the session factory of a response, how it feeds the session and acts on its verdicts, and
// the order of its ways to block: the block page, the controller, the browser's content blocker.
#include "../filter_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wz::tests::web_site_control {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The first field is skipTrustedUrl and the second, when 1, asks for a content blocker. So this
// set takes trusted sessions too and lets the filter go on to the browser as its last way to
// block.
constexpr FilterOptions WithContentBlocker{0, 1};
// Compared whole with the trace record of a Deny verdict, so spacing, field order and the closing
// isStrictProhibitedResource: 0 all count. It fits a verdict made without the strict flag;
// FinalDeny(1) would not match it.
constexpr const char* DenyText = "{ serviceVerdict: { action: deny, reason: Categories, categories: "
                                 "{ reason:Cloud, id:21 } }, isStrictProhibitedResource: 0 }";

// The fakes inherited from FilterHost (sessions, pages, contentBlockers, feedback, pipeline) are
// both the input and the record of a test. A test makes the factory, sets the session script and
// the failures, calls Run, and then reads calls and traces back from the same objects. The factory
// has to be registered before Run, or no response filter takes part in the exchange.
class ResponseFilter : public FilterHost
{
protected:
    // ASSERT_EQ leaves just this helper, not the test that called it. When the factory can't be
    // made, Register is skipped and the test body still runs on, so the first failure reported is
    // the one that matters.
    void MakeFactory(const FilterOptions& options, const FilterServices& services)
    {
        ASSERT_EQ(MakeResponseFactory(options, services), oxa::result::Ok);
        Register();
    }

    // Builds the decision expected in a report: side, kind and the id of the filter that took it.
    // The response filter decides under FilterId + 1, so a test that compares with this value also
    // checks who blocked, not just that something did.
    static host::Decision Decided(host::DecisionKind kind)
    {
        return {host::Side::Response, kind, FilterId + 1};
    }

    // Takes the content blocker factory out of the full set and leaves the other services at their
    // defaults. It suits tests that look at how the blocker is made and need no block page.
    FilterServices BlockerOnly()
    {
        FilterServices services;
        services.contentBlockerFactory = PageServices().contentBlockerFactory;
        return services;
    }

    // A reference to the live log of the fake session, not a copy. It holds "data:<chunk>",
    // "verdict" and "end" in call order, and so shows where the filter stopped feeding.
    std::vector<std::string>& Fed()
    {
        return sessions.session.events;
    }
};

// One exchange and the answer expected from the factory. skipTrustedUrl goes into the options,
// while flags and method go into the exchange, so the two sides of the rule can be varied apart.
struct Admission
{
    std::uint8_t skipTrustedUrl;
    std::uint32_t flags;
    const char* method;
    oxa::result_t answer;
};

class ResponseAdmission : public ResponseFilter, public ::testing::WithParamInterface<Admission>
{};

// Passes no services at all, since admission has to be settled without them: with an empty set the
// factory still answers FilterCreated for the sessions it takes.
TEST_P(ResponseAdmission, FollowsTheRuleOfTheRequestSide)
{
    const Admission admission = GetParam();
    MakeFactory(FilterOptions{admission.skipTrustedUrl, 0}, {});
    Exchange exchange;
    exchange.flags = admission.flags;
    exchange.method = admission.method;

    Run(exchange);

    EXPECT_THAT(responseProbe.answers, ElementsAre(admission.answer));
    // The trace prints the flag as 0 or 1, so the expected digit is worked out from the same bit
    // that was set on the exchange.
    const std::string trusted = (admission.flags & pipeline::SessionUrlTrusted) != 0 ? "1" : "0";
    // The function name and "m_skipTrustedUrl" stand together without a separator in the trace.
    // The match is exact, so a space added on either side breaks it.
    EXPECT_THAT(Traces("ResponseFilterFactoryImpl"),
                ElementsAre("700 wz::web_site_control::ResponseFilterFactoryImpl::Createm_skipTrustedUrl=" +
                            std::to_string(admission.skipTrustedUrl) + ", IsSessionUrlTrusted(session)=" + trusted));
    // An ignored exchange must leave one "Ignore session" trace and must not reach the session
    // factory. A taken one is the reverse: no such trace and one session.
    const bool ignored = admission.answer == pipeline::SessionIgnored;
    EXPECT_THAT(Traces("Ignore session"), SizeIs(ignored ? 1 : 0));
    EXPECT_THAT(sessions.calls, SizeIs(ignored ? 0 : 1));
}

// A trusted URL is ignored only with skipTrustedUrl at 1: the first two rows differ in that option
// alone. The third keeps the option on but clears the flag, and is taken. The last is ignored for
// its method, as both the option and the flag are 0 there.
INSTANTIATE_TEST_SUITE_P(Sessions, ResponseAdmission,
                         ::testing::Values(Admission{0, pipeline::SessionUrlTrusted, "GET", pipeline::FilterCreated},
                                           Admission{1, pipeline::SessionUrlTrusted, "GET", pipeline::SessionIgnored},
                                           Admission{1, 0, "POST", pipeline::FilterCreated},
                                           Admission{0, 0, "DELETE", pipeline::SessionIgnored}));

TEST_F(ResponseFilter, TellsTheSessionFactoryTheResponseAndTheUserOfTheClient)
{
    MakeFactory(WithContentBlocker, PageServices());

    Run();

    // Has to be an ASSERT: front() on an empty vector is undefined behaviour, so the test must end
    // here when no session was made.
    ASSERT_THAT(sessions.calls, SizeIs(1));
    const auto& call = sessions.calls.front();
    EXPECT_EQ(call.userId, BrowserUser);
    EXPECT_EQ(Text(call.response.url), PageUrl);
    EXPECT_EQ(Text(call.response.referer), RefererUrl);
    // The charset part is put on by the filter and is utf-8 whatever the response says; the
    // content type cases below show this with a koi8-r page.
    EXPECT_EQ(Text(call.response.contentType), "text/html; charset=utf-8");
    EXPECT_EQ(Text(call.response.hostAddress), ServerAddressText);
    EXPECT_EQ(call.response.contentLength, 12U);
    EXPECT_EQ(call.response.processId, static_cast<std::int32_t>(BrowserPid));
    // Compares addresses: the session must get the very blocker the factory handed out, as later
    // block requests are looked up on that object.
    EXPECT_EQ(call.response.contentBlocker.Get(), &contentBlockers.blocker);
    EXPECT_THAT(contentBlockers.calls, ElementsAre(FakeContentBlockerFactory::Call{"page", PageUrl, BrowserPid}));
}

// The type sent by the server, the text the session factory is told, and which kind of blocker
// ("page" or "image") is asked of the blocker factory.
struct ContentTypeCase
{
    // Null: the response has no Content-Type.
    const char* contentType;
    const char* described;
    const char* blocker;
};

class ResponseContentTypes : public ResponseFilter, public ::testing::WithParamInterface<ContentTypeCase>
{};

// The type is used twice: once to pick the blocker and once, with the charset rewritten, to
// describe the response to the session. Both results are checked from a single run.
TEST_P(ResponseContentTypes, ChooseTheBlockerOfAPageOrAnImage)
{
    const ContentTypeCase& type = GetParam();
    MakeFactory(WithContentBlocker, BlockerOnly());
    Exchange exchange;
    // The default exchange has fields of its own. Without clearing them, the null case would still
    // carry a Content-Type.
    exchange.responseFields.clear();
    if (type.contentType != nullptr) {
        exchange.responseFields.push_back({"Content-Type", type.contentType});
    }

    Run(exchange);

    ASSERT_THAT(sessions.calls, SizeIs(1));
    EXPECT_EQ(Text(sessions.calls.front().response.contentType), type.described);
    EXPECT_THAT(contentBlockers.calls, ElementsAre(FakeContentBlockerFactory::Call{type.blocker, PageUrl, BrowserPid}));
}

// The type is matched whole and without regard to case: IMAGE/WEBP is an image and keeps its
// spelling in the description, while image/pngx is a page although it begins with image/png. A
// charset from the server is replaced, koi8-r by utf-8. With no type at all the description is the
// bare "; charset=utf-8" and the blocker is that of a page.
INSTANTIATE_TEST_SUITE_P(
    Types, ResponseContentTypes,
    ::testing::Values(ContentTypeCase{"image/png", "image/png; charset=utf-8", "image"},
                      ContentTypeCase{"IMAGE/WEBP", "IMAGE/WEBP; charset=utf-8", "image"},
                      ContentTypeCase{"image/vnd.microsoft.icon", "image/vnd.microsoft.icon; charset=utf-8", "image"},
                      ContentTypeCase{"image/pngx", "image/pngx; charset=utf-8", "page"},
                      ContentTypeCase{"text/html; charset=koi8-r", "text/html; charset=utf-8", "page"},
                      ContentTypeCase{nullptr, "; charset=utf-8", "page"}));

struct ContentLengthCase
{
    // Null: the response has no Content-Length.
    const char* value;
    std::uint32_t length;
};

class ResponseContentLengths : public ResponseFilter, public ::testing::WithParamInterface<ContentLengthCase>
{};

// A length that can't be read is told as 0, the same as a missing one, and the session is still
// made. A session therefore can't tell an empty response from one of unknown length.
TEST_P(ResponseContentLengths, AreZeroUnlessTheFieldIsANumber)
{
    MakeFactory(FilterOptions{}, {});
    Exchange exchange;
    // Replaces the whole field list, so that no default Content-Length is left to hide the null
    // case.
    exchange.responseFields = {{"Content-Type", "text/html"}};
    if (GetParam().value != nullptr) {
        exchange.responseFields.push_back({"Content-Length", GetParam().value});
    }

    Run(exchange);

    ASSERT_THAT(sessions.calls, SizeIs(1));
    EXPECT_EQ(sessions.calls.front().response.contentLength, GetParam().length);
}

// The whole field must be a number: "12abc" gives 0, not 12, and "-1" gives 0 instead of wrapping
// round to 4294967295. 4294967296 is 2^32, one more than the 32-bit length can hold, and gives 0
// as well.
INSTANTIATE_TEST_SUITE_P(Lengths, ResponseContentLengths,
                         ::testing::Values(ContentLengthCase{nullptr, 0}, ContentLengthCase{"4096", 4096},
                                           ContentLengthCase{"abc", 0}, ContentLengthCase{"12abc", 0},
                                           ContentLengthCase{"-1", 0}, ContentLengthCase{"4294967296", 0}));

// Without the option, or without a factory to make it, a response has no content blocker; the
// filter then stops at the controller.
class ResponseWithoutContentBlocker : public ResponseFilter, public ::testing::WithParamInterface<bool>
{};

TEST_P(ResponseWithoutContentBlocker, EndsAtTheController)
{
    // True turns the option on but takes the factory away; false leaves the factory and turns the
    // option off. Either one alone is enough for the response to have no content blocker.
    const bool asked = GetParam();
    FilterServices services = PageServices();
    if (asked) {
        services.contentBlockerFactory.Reset();
    }
    MakeFactory(FilterOptions{0, static_cast<std::uint8_t>(asked ? 1 : 0)}, services);
    sessions.session.script = {FinalDeny()};
    // Both earlier ways are refused, so the browser would be next in line. That no "blocking via
    // CB" trace follows then shows that the filter ended at the controller, and not that it had
    // already succeeded.
    pipeline.Fail(host::HostCall::Replace, HostFailure);
    pipeline.Fail(host::HostCall::Block, HostFailure);

    Run();

    ASSERT_THAT(sessions.calls, SizeIs(1));
    EXPECT_FALSE(sessions.calls[0].response.contentBlocker);
    EXPECT_THAT(contentBlockers.calls, IsEmpty());
    // The signal is traced although Block was made to fail, so this record tells that the
    // controller was asked, not that it blocked.
    EXPECT_THAT(Traces("block signal"), ElementsAre("700 block signal has been sent to session controller"));
    EXPECT_THAT(Traces("blocking via CB"), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Options, ResponseWithoutContentBlocker, ::testing::Bool());

TEST_F(ResponseFilter, AFinalDenyOnTheFirstChunkIsAnsweredWithTheBlockPageAndEndsTheFeeding)
{
    MakeFactory(WithContentBlocker, PageServices());
    // The argument 1 marks the resource as strictly prohibited. It comes back as
    // isStrictProhibitedResource in the page request and as true in the feedback report at the
    // end.
    sessions.session.script = {FinalDeny(1)};

    const host::ExchangeReport report = Run();

    EXPECT_EQ(report.decision, Decided(host::DecisionKind::Replace));
    EXPECT_EQ(report.client.message.body, std::string("page of ") + PageUrl);
    // Neither "data:second" nor "end" may follow: a final verdict closes the session's part even
    // though the response has more to come.
    EXPECT_THAT(Fed(), ElementsAre("data:first", "verdict"));
    ASSERT_THAT(pages.requests, SizeIs(1));
    const auto& page = pages.requests.front();
    EXPECT_EQ(Text(page.url), PageUrl);
    EXPECT_EQ(page.isStrictProhibitedResource, 1);
    EXPECT_EQ(page.processId, BrowserPid);
    // Both sides are turned into byte vectors, so the SID is compared by content and a mismatch is
    // printed byte by byte.
    EXPECT_EQ(std::vector<std::uint8_t>(page.userSid.begin(), page.userSid.end()), BrowserSid());
    EXPECT_THAT(contentBlockers.blocker.callbacks, IsEmpty());
    EXPECT_THAT(Traces("notification html"), ElementsAre("700 response content is replaced with notification html"));

    // Plays the user who clicks the link on the block page. The link is an ordinary URL sent
    // through the same pipeline, which recognises it and hands the report to the feedback service;
    // the link result tells that it was handled.
    Exchange followed;
    followed.url = Text(page.falsePositiveLink);
    EXPECT_EQ(Run(followed).link, oxa::result::Ok);
    EXPECT_THAT(feedback.reports, ElementsAre(FakeFeedback::Report{BrowserUser, PageUrl, true}));
}

// Differs from the test above in the services: with TokenServices the link has to carry "token="
// and must still lead back to the same user and page. The verdict is not strict here, so the
// report ends in false.
TEST_F(ResponseFilter, WithTheSessionFilterHostThePageLinkCarriesAToken)
{
    MakeFactory(FilterOptions{}, TokenServices());
    sessions.session.script = {FinalDeny()};

    Run();

    ASSERT_THAT(pages.requests, SizeIs(1));
    Exchange followed;
    followed.url = Text(pages.requests.front().falsePositiveLink);
    // Prints the URL on failure, since a failed comparison with npos alone would show nothing but
    // two numbers.
    EXPECT_NE(followed.url.find("token="), std::string::npos) << followed.url;
    EXPECT_EQ(Run(followed).link, oxa::result::Ok);
    EXPECT_THAT(feedback.reports, ElementsAre(FakeFeedback::Report{BrowserUser, PageUrl, false}));
}

// What the session says after each chunk and at the end: chunks block on a final Deny only, the
// end on any action but Allow.
struct Script
{
    // Becomes part of the test's name, so it has to be unique in the suite and made of letters and
    // digits.
    const char* name;
    // Used up one per verdict call, in order: the first chunk, the second chunk, the end.
    std::vector<Verdict> verdicts;
    std::vector<std::string> fed;
    bool blocked;
};

class ResponseVerdicts : public ResponseFilter, public ::testing::WithParamInterface<Script>
{};

// The log of calls and the outcome are checked together, because a right outcome could also come
// from a verdict asked too early or too late.
TEST_P(ResponseVerdicts, DecideAsTheRulesOfChunksAndEndSay)
{
    MakeFactory(FilterOptions{}, PageServices());
    sessions.session.script = GetParam().verdicts;

    const host::ExchangeReport report = Run();

    EXPECT_THAT(Fed(), ::testing::ElementsAreArray(GetParam().fed));
    if (GetParam().blocked) {
        EXPECT_EQ(report.decision, Decided(host::DecisionKind::Replace));
        EXPECT_EQ(report.client.message.body, std::string("page of ") + PageUrl);
    } else {
        // With no block there is no decision by anyone, and the client gets both chunks joined and
        // in order, with the message completed.
        EXPECT_FALSE(report.decision);
        EXPECT_EQ(report.client.message.body, "firstsecond");
        EXPECT_TRUE(report.client.complete);
    }
}

// In PendingDenyOnAChunk the Deny on "first" is not final, so feeding goes on and the block comes
// with the third verdict, at the end. PendingDenyAtTheEnd and OtherActionAtTheEnd block without
// being final, as nothing is left to wait for. FinalOtherActionOnAChunk stops the feeding after
// "first" and yet lets the response through, for only a Deny blocks on a chunk. An empty script,
// NeverWritten, also ends in a pass.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ResponseVerdicts,
    ::testing::Values(
        Script{"PendingThenAllow",
               {PendingAllow(), PendingAllow(), FinalAllow()},
               {"data:first", "verdict", "data:second", "verdict", "end", "verdict"},
               false},
        Script{"NeverWritten", {}, {"data:first", "verdict", "data:second", "verdict", "end", "verdict"}, false},
        Script{"PendingDenyAtTheEnd",
               {PendingAllow(), PendingAllow(), MakeVerdict(RecommendedAction::Deny, false)},
               {"data:first", "verdict", "data:second", "verdict", "end", "verdict"},
               true},
        Script{"PendingDenyOnAChunk",
               {MakeVerdict(RecommendedAction::Deny, false), PendingAllow(), FinalDeny()},
               {"data:first", "verdict", "data:second", "verdict", "end", "verdict"},
               true},
        Script{"OtherActionAtTheEnd",
               {PendingAllow(), PendingAllow(), OtherAction(false)},
               {"data:first", "verdict", "data:second", "verdict", "end", "verdict"},
               true},
        Script{"FinalOtherActionOnAChunk", {OtherAction(true)}, {"data:first", "verdict"}, false},
        Script{"FinalDenyOnTheSecondChunk",
               {PendingAllow(), FinalDeny()},
               {"data:first", "verdict", "data:second", "verdict"},
               true}),
    [](const ::testing::TestParamInfo<Script>& script) { return std::string(script.param.name); });

// Each way to block falls back to the next: page, controller, browser.
struct Fallback
{
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture and reach the fakes
    // through the host argument. The services come by reference because a missing service has to
    // be taken out before the factory is made.
    void (*spoil)(FilterHost& host, FilterServices& services);
    // The "failed to" traces in order. Empty where a service is simply absent: that way is passed
    // over without an error.
    std::vector<std::string> errors;
    bool controllerBlocks;
    bool contentBlocker;
};

class ResponseFallbacks : public ResponseFilter, public ::testing::WithParamInterface<Fallback>
{};

// Whichever way is left, the same three things hold: the deny is traced once, the controller is
// signalled, and the session is fed nothing after the first chunk.
TEST_P(ResponseFallbacks, BlockTheWayThatIsLeft)
{
    FilterServices services = PageServices();
    // Must come before MakeFactory, which receives the services; a service reset in the local set
    // afterwards would be a change the factory call had not been given.
    GetParam().spoil(*this, services);
    MakeFactory(WithContentBlocker, services);
    sessions.session.script = {FinalDeny()};

    const host::ExchangeReport report = Run();

    EXPECT_THAT(Traces("block data"), ElementsAre("700 final Web Site Control deny - block data"));
    EXPECT_THAT(Traces("failed to"), ::testing::ElementsAreArray(GetParam().errors));
    EXPECT_THAT(Traces("block signal"), ElementsAre("700 block signal has been sent to session controller"));
    // No decision is checked for a refused Block, as the outcome is then up to the browser.
    if (GetParam().controllerBlocks) {
        EXPECT_EQ(report.decision, Decided(host::DecisionKind::Block));
        EXPECT_TRUE(report.client.cut);
    }
    // The fake keeps one callback for each block request, so the size counts how often the browser
    // was asked. It must be 0 when the controller did block.
    EXPECT_THAT(contentBlockers.blocker.callbacks, SizeIs(GetParam().contentBlocker ? 1 : 0));
    EXPECT_THAT(Fed(), ElementsAre("data:first", "verdict"));
}

constexpr const char* ProviderFailed = "300 failed to provide notification html. See previous messages for details";
// 0x80000045 as a signed decimal number.
constexpr const char* ReplaceFailed = "300 failed to replace message with notification html: -2147483579";

// A refused link counts as a failed page: LinkRefused expects the provider's message, not the one
// about replacing. With ReplaceAndBlockRefused both earlier ways fail and one request reaches the
// browser. NoPageAndBlockRefused takes away the feedback service instead of the page provider; the
// empty error list shows that no page is tried without it.
INSTANTIATE_TEST_SUITE_P(
    Fallbacks, ResponseFallbacks,
    ::testing::Values(Fallback{"NoPageServices",
                               [](FilterHost&, FilterServices& services) { services.responseProvider.Reset(); },
                               {},
                               true,
                               false},
                      Fallback{"ProviderFails",
                               [](FilterHost& host, FilterServices&) { host.pages.result = FeatureFailure; },
                               {ProviderFailed},
                               true,
                               false},
                      Fallback{"LinkRefused",
                               [](FilterHost& host, FilterServices&) {
                                   host.pipeline.Links().Fail(host::CustomUrlStep::UrlFilterRegistration, HostFailure);
                               },
                               {ProviderFailed},
                               true,
                               false},
                      Fallback{"ReplaceRefused",
                               [](FilterHost& host, FilterServices&) {
                                   host.pipeline.Fail(host::HostCall::Replace, HostFailure);
                               },
                               {ReplaceFailed},
                               true,
                               false},
                      Fallback{"ReplaceAndBlockRefused",
                               [](FilterHost& host, FilterServices&) {
                                   host.pipeline.Fail(host::HostCall::Replace, HostFailure);
                                   host.pipeline.Fail(host::HostCall::Block, HostFailure);
                               },
                               {ReplaceFailed},
                               false,
                               true},
                      Fallback{"NoPageAndBlockRefused",
                               [](FilterHost& host, FilterServices& services) {
                                   services.verdictFeedback.Reset();
                                   host.pipeline.Fail(host::HostCall::Block, HostFailure);
                               },
                               {},
                               false,
                               true}),
    [](const ::testing::TestParamInfo<Fallback>& fallback) { return std::string(fallback.param.name); });

// A refused Hold lets the first chunk reach the client, so the page comes too late; when the
// controller cannot block either, the browser is asked.
TEST_F(ResponseFilter, WhenThePipelineCanNoLongerBlockTheBrowserIsAskedAndItsAnswerTraced)
{
    MakeFactory(WithContentBlocker, PageServices());
    pipeline.Fail(host::HostCall::Hold, HostFailure);
    pipeline.Fail(host::HostCall::Block, HostFailure);
    sessions.session.script = {PendingAllow(), PendingAllow(), FinalDeny()};
    // Differs from the code the other tests see for a refused Replace, so the traced "80000046"
    // can come from nowhere but the content blocker. The trace writes it in hexadecimal and
    // without a prefix.
    contentBlockers.blocker.result = static_cast<oxa::result_t>(0x80000046U);

    const host::ExchangeReport report = Run();

    EXPECT_EQ(report.client.message.body, "firstsecond");
    // Replace itself is not refused here, so its success is traced although the client's body,
    // checked above, is the original one. Only the refused Block then leads on to the browser.
    EXPECT_THAT(Traces("notification html"), ElementsAre("700 response content is replaced with notification html"));
    ASSERT_THAT(contentBlockers.blocker.callbacks, SizeIs(1));
    EXPECT_THAT(Traces("via CB"),
                ElementsAre(std::string("700 Url ") + PageUrl + " is not blocked via TP, blocking via CB"));
    EXPECT_THAT(Traces("Content blocker block result"), ElementsAre("700 Content blocker block result: 80000046"));

    // The browser answers later, so the test calls the callback by hand after Run has returned.
    // The callback must therefore live on past the exchange and know the URL by itself, as
    // OnBlockStatus is given just a status.
    EXPECT_EQ(contentBlockers.blocker.callbacks.front()->OnBlockStatus(5), oxa::result::Ok);
    EXPECT_THAT(Traces("Content blocker block result for url"),
                ElementsAre(std::string("700 Content blocker block result for url ") + PageUrl + " is 5"));
}

// The response then goes on as the pipeline decides: the stand-in one drops the failed filter.
struct FilterFailure
{
    const char* name;
    // Works on the fakes or on the exchange, not on the services, and so can run after the factory
    // is made.
    void (*spoil)(FilterHost& host, Exchange& exchange);
    // What the factory answers. FilterCreated here means that the failure comes later, on the
    // first chunk.
    oxa::result_t answer;
};

class ResponseFilterFailures : public ResponseFilter, public ::testing::WithParamInterface<FilterFailure>
{};

TEST_P(ResponseFilterFailures, LeaveTheResponseToThePipeline)
{
    MakeFactory(WithContentBlocker, PageServices());
    // A final Allow, so that a block could not be put down to the verdict, and so that the filter
    // lets the response go on its first chunk, which the LetGoRefused case needs.
    sessions.session.script = {FinalAllow()};
    Exchange exchange;
    GetParam().spoil(*this, exchange);

    const host::ExchangeReport report = Run(exchange);

    EXPECT_THAT(responseProbe.answers, ElementsAre(GetParam().answer));
    EXPECT_FALSE(report.decision);
    EXPECT_EQ(report.client.message.body, "firstsecond");
    // A filter that was made fails its first chunk.
    if (GetParam().answer == pipeline::FilterCreated) {
        // One record means that the filter is dropped at its first failure and not asked about the
        // second chunk. Matching up to "0x8" accepts any failure code, as these have the top bit
        // set.
        EXPECT_THAT(Traces("the filter is dropped"), ElementsAre(::testing::HasSubstr("OnData answered 0x8")));
    } else {
        EXPECT_THAT(Traces("the filter is dropped"), IsEmpty());
    }
}

// The first four cases fail while the filter is being made, and the factory's answer is the error
// itself. NullSession is a session factory that hands out null without being told to fail, and
// making the filter must still end in an error. The last three get a filter whose OnData fails: on
// feeding the session, on asking its verdict, and on letting the response go.
INSTANTIATE_TEST_SUITE_P(
    Failures, ResponseFilterFailures,
    ::testing::Values(
        FilterFailure{"UnknownProcess", [](FilterHost&, Exchange& exchange) { exchange.processId = StrangerPid; },
                      static_cast<oxa::result_t>(0x8000004CU)},
        FilterFailure{"SessionRefused", [](FilterHost& host, Exchange&) { host.sessions.result = FeatureFailure; },
                      FeatureFailure},
        FilterFailure{"NullSession", [](FilterHost& host, Exchange&) { host.sessions.handOutNull = true; },
                      static_cast<oxa::result_t>(0x80000072U)},
        FilterFailure{"ContentBlockerRefused",
                      [](FilterHost& host, Exchange&) { host.contentBlockers.result = FeatureFailure; },
                      FeatureFailure},
        FilterFailure{"DataRefused",
                      [](FilterHost& host, Exchange&) { host.sessions.session.dataResult = FeatureFailure; },
                      pipeline::FilterCreated},
        FilterFailure{"VerdictRefused",
                      [](FilterHost& host, Exchange&) { host.sessions.session.verdictResult = FeatureFailure; },
                      pipeline::FilterCreated},
        FilterFailure{"LetGoRefused",
                      [](FilterHost& host, Exchange&) { host.pipeline.Fail(host::HostCall::LetGo, HostFailure); },
                      pipeline::FilterCreated}),
    [](const ::testing::TestParamInfo<FilterFailure>& failure) { return std::string(failure.param.name); });

// Fixes the order of creation: the content blocker comes first because the session is given it
// with the response. A refusal there must end the attempt before the session factory is called.
TEST_F(ResponseFilter, AContentBlockerRefusalMakesNoSession)
{
    MakeFactory(WithContentBlocker, BlockerOnly());
    contentBlockers.result = FeatureFailure;

    Run();

    EXPECT_THAT(sessions.calls, IsEmpty());
}

TEST_F(ResponseFilter, TracesItsLifeUnderItsOwnNumber)
{
    MakeFactory(FilterOptions{}, PageServices());
    // The first response uses up all three verdicts. The second one gets the last of them, a Deny
    // that is not final, for both chunks and the end; it doesn't block on the chunks, so each run
    // leaves a single "got final verdict" record.
    sessions.session.script = {PendingAllow(), PendingAllow(), MakeVerdict(RecommendedAction::Deny, false)};

    Run();
    Run();

    const std::vector<std::string> created = Records("filter is created");
    ASSERT_THAT(created, SizeIs(2));
    // A record without the expected prefix becomes an empty one and fails at the assertions below.
    // They must come before std::stoul, which throws on an empty string.
    const NumberedRecord first = SplitNumbered(created[0], "response_filter:").value_or(NumberedRecord{});
    const NumberedRecord second = SplitNumbered(created[1], "response_filter:").value_or(NumberedRecord{});
    ASSERT_FALSE(first.number.empty()) << created[0];
    ASSERT_FALSE(second.number.empty()) << created[1];
    // Only the step of one is checked, so the test holds whatever number the first filter happens
    // to get.
    EXPECT_EQ(std::stoul(second.number), std::stoul(first.number) + 1);
    EXPECT_EQ(first.text, std::string("filter is created. Url: ") + PageUrl);
    const std::string prefix = "response_filter:" + first.number + "\t";
    // The end's verdict of the first response, and the whole second one from the script's last.
    EXPECT_THAT(Records("got final verdict"),
                ElementsAre(prefix + "got final verdict: " + DenyText,
                            "response_filter:" + second.number + "\t" + "got final verdict: " + DenyText));
    // The order matters too: the first filter is gone before the second one's record, and each
    // goes under the number it was created with.
    EXPECT_THAT(
        Records("filter is destroyed"),
        ElementsAre(prefix + "filter is destroyed", "response_filter:" + second.number + "\tfilter is destroyed"));
}

} // namespace
} // namespace wz::tests::web_site_control
