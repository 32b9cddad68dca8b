/*
 * Tests the host's HTTP messages at three levels: the factory that makes whole messages, the
 * header objects on their own, and the sessions that filters see while an exchange runs. The
 * factory cases compare a made message with its full expected text. The header tests change
 * fields, call Send, and then check that changes are refused while reads still work. The session
 * tests script filter callbacks through RegisterBoth, drive an exchange with RunOnce, and compare
 * what the filters recorded with what the server and the client received.
 */
#include "host/http_headers.h"
#include "host/http_message_factory.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "pipeline_fakes.h"
#include "traffic_processing/connection.h"
#include "traffic_processing/http_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pipeline_test {
namespace {

using ::testing::ElementsAre;
using wz::host::HeaderField;
using wz::host::HostCall;
using wz::host::HttpMessageText;

constexpr const char* PageUrl = "http://www.example.org/page";

// The method is fixed to POST and the target to PageUrl, so a test varies just the version and the
// fields. Both arguments come by value and are moved into the new header object.
wz::host::HostObjectPtr<wz::host::RequestHeader> RequestHeader(std::string version = "HTTP/1.1",
                                                               wz::host::HeaderFields fields = {})
{
    return MakeHostObject<wz::host::RequestHeader>(wz::host::RequestLine{PageUrl, "POST", std::move(version)},
                                                   std::move(fields));
}

// Reads one field and checks the answer in the same step. The check does not stop the test, so the
// caller still gets a string to compare. For a field that should not be there, pass NotFound as
// expected. The result is a copy, so it outlives the local value.
std::string Get(http::IMessageHeader& header, const char* name, oxa::result_t expected = oxa::result::Ok)
{
    oxa::string8_t value;
    EXPECT_EQ(header.GetField(name, &value), expected) << name;
    return std::string(value.view());
}

struct MessageCase
{
    const char* name;
    const char* version;
    // Calls one slot of the factory. The request header decides the version of the message, and
    // the last parameter receives the message that the test then owns.
    std::function<oxa::result_t(http::IHttpMessageFactory&, http::IRequestMessageHeader*, http::IHttpMessage**)> make;
    HttpMessageText expected;
};

class MessageFactoryTest : public ::testing::TestWithParam<MessageCase>
{
protected:
    // No failure is set in these HostCallFailures, so the factory does its normal work. googletest
    // builds a new fixture for each case, so the cases share no factory.
    oxa::objptr_t<http::IHttpMessageFactory> m_factory =
        wz::host::CreateHttpMessageFactory(std::make_shared<wz::host::HostCallFailures>());
};

// Three characters for the opening tag, four for the word and four for the closing tag make 11,
// the Content-Length expected below. The view does not count the terminating zero.
constexpr std::string_view Page = "<p>page</p>";

TEST_P(MessageFactoryTest, MakesItsMessageInTheVersionOfTheRequest)
{
    const auto request = RequestHeader(GetParam().version);
    oxa::objptr_t<http::IHttpMessage> message;

    ASSERT_EQ(GetParam().make(*m_factory, request.Get(), message.Receive()), oxa::result::Ok);

    // ContentsOf gives an optional, so a message whose contents it cannot give compares unequal to
    // the expected text. One comparison covers the start line, the fields and the body.
    EXPECT_EQ(wz::host::ContentsOf(message.Get()), GetParam().expected);
}

// The last argument turns the name of a case into the name of its test, so the names must be
// unique and made of letters, digits or underscores. The redirect has no body but still states a
// Content-Length of 0.
INSTANTIATE_TEST_SUITE_P(
    Slots, MessageFactoryTest,
    ::testing::Values(
        MessageCase{
            "Refusal",
            "HTTP/1.1",
            [](auto& factory, auto* request, auto** out) {
                // CreateResponse takes no status: it makes a 403 with Cache-Control no-store
                // around the given type and body.
                const http::ByteRange body = RangeOf(Page);
                return factory.CreateResponse(request, "text/html; charset=utf-8", &body, out);
            },
            {"HTTP/1.1 403 Forbidden",
             {{"Content-Type", "text/html; charset=utf-8"}, {"Content-Length", "11"}, {"Cache-Control", "no-store"}},
             "<p>page</p>"}},
        MessageCase{"Cacheable",
                    "HTTP/1.0",
                    [](auto& factory, auto* request, auto** out) {
                        // The 300 comes back as max-age=300, and the status is 200 instead of 403.
                        // The request is HTTP/1.0 here, so a start line with a fixed HTTP/1.1
                        // would fail.
                        const http::ByteRange body = RangeOf(Page);
                        return factory.CreateResponseEx(request, "image/gif", 300, &body, out);
                    },
                    {"HTTP/1.0 200 OK",
                     {{"Content-Type", "image/gif"}, {"Content-Length", "11"}, {"Cache-Control", "max-age=300"}},
                     "<p>page</p>"}},
        MessageCase{
            "Redirect",
            "HTTP/1.1",
            [](auto& factory, auto* request, auto** out) { return factory.CreateMessageForUrl(request, PageUrl, out); },
            {"HTTP/1.1 302 Found", {{"Location", PageUrl}, {"Content-Length", "0"}}, ""}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(MessageFactory, RefusesWhatWouldBreakTheMessage)
{
    // Counted before the block makes its first object. The block must close before the count is
    // compared again, since the factory and the request header count as objects while they live.
    const std::int32_t objectsBefore = oxa::detail::ModuleObjectCount();
    {
        const auto failures = std::make_shared<wz::host::HostCallFailures>();
        const auto factory = wz::host::CreateHttpMessageFactory(failures);
        const auto request = RequestHeader();
        const http::ByteRange body = RangeOf(Page);
        const std::uint8_t byte = 0;
        // The first pointer lies behind the second. A pointer one past a single object is valid to
        // form, so the range is reversed without breaking the language's rules.
        const http::ByteRange backwards{&byte + 1, &byte};
        // One end is set and the other is null. The default range below differs from it: it is
        // accepted further down as a body of no bytes.
        const http::ByteRange halfEmpty{&byte, nullptr};
        const http::ByteRange empty{};
        http::IHttpMessage* message = nullptr;

        // The URL goes into the Location line, where a line break would end the field early: the
        // text after the first CR LF would become a Set-Cookie field of its own. A lone LF and a
        // lone CR at the end are refused as well.
        for (const char* url : {"http://www.example.org/\r\nSet-Cookie: a=b", "http://www.example.org/\nx",
                                "http://www.example.org/\r"}) {
            EXPECT_EQ(factory->CreateMessageForUrl(request.Get(), url, &message), oxa::result::InvalidArgument) << url;
            EXPECT_EQ(message, nullptr);
        }
        EXPECT_EQ(factory->CreateResponse(nullptr, "text/html", &body, &message), oxa::result::InvalidArgument);
        EXPECT_EQ(factory->CreateResponse(request.Get(), nullptr, &body, &message), oxa::result::InvalidArgument);
        EXPECT_EQ(factory->CreateResponse(request.Get(), "text/html", &backwards, &message),
                  oxa::result::InvalidArgument);
        EXPECT_EQ(factory->CreateResponseEx(request.Get(), "text/html", 0, &halfEmpty, &message),
                  oxa::result::InvalidArgument);
        EXPECT_EQ(message, nullptr);

        failures->Fail(HostCall::CreateMessage, oxa::result::OutOfMemory);
        // Taken while the factory and the header are alive, so the comparison after the call shows
        // just what that one failed call left behind.
        const std::int32_t objectsMade = oxa::detail::ModuleObjectCount();
        EXPECT_EQ(factory->CreateResponse(request.Get(), "text/html", &empty, &message), oxa::result::OutOfMemory);
        // A failed call hands out no message and makes none.
        EXPECT_EQ(message, nullptr);
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsMade);
        // Zero lifts the failure. The same arguments then succeed, which shows that the empty
        // range was not the cause of the refusal above.
        failures->Fail(HostCall::CreateMessage, 0);
        ASSERT_EQ(factory->CreateResponse(request.Get(), "text/html", &empty, &message), oxa::result::Ok);
        // The fallback body is "none" and not empty, so a message without contents fails here
        // instead of passing for one with an empty body.
        EXPECT_EQ(wz::host::ContentsOf(message).value_or(HttpMessageText{"", {}, "none"}).body, "");
        // message is a raw pointer that owns the reference from the factory. Without this call the
        // object count after the block would stay too high.
        message->Release();
    }
    EXPECT_EQ(oxa::detail::ModuleObjectCount(), objectsBefore);
}

TEST(HttpHeaders, FindFieldsInAnyCaseAndChangeOnlyUntilTheyGoOut)
{
    // Two entries share one name in different spellings. A read gives the first of them, so X-TAG
    // yields 1 and not 2.
    const auto header =
        RequestHeader("HTTP/1.1", {{"Content-Type", "text/plain"}, {"X-Tag", "1"}, {"Referer", "r"}, {"x-tag", "2"}});

    EXPECT_EQ(Get(*header, "content-TYPE"), "text/plain");
    EXPECT_EQ(Get(*header, "X-TAG"), "1");
    EXPECT_EQ(Get(*header, "Cookie", oxa::result::NotFound), "");
    // Replaces both entries of that name: the fields sent below hold a single x-Tag with the value
    // 3, in the spelling given here, and the entry with the value 2 is gone.
    EXPECT_EQ(header->SetField("x-Tag", "3"), oxa::result::Ok);
    EXPECT_EQ(header->SetField("Accept", "*/*"), oxa::result::Ok);
    EXPECT_EQ(header->RemoveField("REFERER"), oxa::result::Ok);
    EXPECT_EQ(header->RemoveField("Referer"), oxa::result::NotFound);
    EXPECT_EQ(header->SetRequestLine({"http://www.example.org/other", "GET", "HTTP/1.0"}), oxa::result::Ok);
    wz::helpers::SessionInformation line;
    ASSERT_EQ(header->GetRequestLine(&line), oxa::result::Ok);
    EXPECT_EQ(line.target, "http://www.example.org/other");
    EXPECT_EQ(line.method, "GET");
    EXPECT_EQ(line.version, "HTTP/1.0");

    // Send marks the point where the header goes out. After it SetField, RemoveField and
    // SetRequestLine answer InvalidState, while GetField still reads the last value.
    const HttpMessageText sent = header->Send();

    EXPECT_EQ(sent.startLine, "GET http://www.example.org/other HTTP/1.0");
    EXPECT_THAT(sent.fields, ElementsAre(HeaderField{"Content-Type", "text/plain"}, HeaderField{"x-Tag", "3"},
                                         HeaderField{"Accept", "*/*"}));
    EXPECT_EQ(header->SetField("X-Tag", "4"), oxa::result::InvalidState);
    EXPECT_EQ(header->RemoveField("Accept"), oxa::result::InvalidState);
    EXPECT_EQ(header->SetRequestLine({"/", "GET", "HTTP/1.1"}), oxa::result::InvalidState);
    EXPECT_EQ(Get(*header, "x-tag"), "3");
    // Pointers to members let one loop call the reserved slots, which share a signature. They
    // answer NotImplemented even after the header was sent.
    for (const auto reserved :
         {&http::IMessageHeader::Reserved5, &http::IMessageHeader::Reserved7, &http::IMessageHeader::Reserved8,
          &http::IMessageHeader::Reserved9, &http::IMessageHeader::Reserved10}) {
        EXPECT_EQ(((*header).*reserved)(), oxa::result::NotImplemented);
    }
}

TEST(HttpHeaders, AResponseHeaderGivesItsStatusLine)
{
    // The three parts go in separately, come back separately from GetStatusLine, and are joined
    // with single spaces in the start line that Send gives.
    const auto header = MakeHostObject<wz::host::ResponseHeader>(wz::host::ResponseLine{"HTTP/1.1", 404, "Not Found"},
                                                                 wz::host::HeaderFields{{"Content-Length", "0"}});
    http::StatusLine line;

    ASSERT_EQ(header->GetStatusLine(&line), oxa::result::Ok);

    EXPECT_EQ(line.version, "HTTP/1.1");
    EXPECT_EQ(line.statusCode, 404);
    EXPECT_EQ(line.reason, "Not Found");
    EXPECT_EQ(header->Send().startLine, "HTTP/1.1 404 Not Found");
}

class SessionTest : public PipelineFixture
{};

TEST_F(SessionTest, SessionsShowTheExchangeAndCarryTheirFiltersChangesToTheReceiver)
{
    // The last two bytes are the UTF-8 form of one character. The URL thus has 25 bytes but 24
    // UTF-16 units, the 24 in the expected text below.
    m_request.url = "http://www.example.org/\xC3\xBC";
    m_request.fields = {{"Referer", "http://www.example.net/"}};
    m_request.flags = pipeline::SessionUrlTrusted;
    m_request.serverAddress.family = wz::http::AddressFamily::Ipv4;
    m_request.serverAddress.data[0] = 7;
    std::vector<std::string> seen;
    // Works for both session types, so the request and the response filter ask the same questions
    // and must record the same text. The values are joined in a fixed order that the expected
    // string repeats: process id, first address byte, the two URLs, wide length, flags, method and
    // Referer.
    const auto describe = [&](auto& session) {
        oxa::objptr_t<http::IHttpConnection> connection;
        EXPECT_EQ(session.GetConnection(connection.Receive()), oxa::result::Ok);
        wz::http::ClientProcessInfo process;
        EXPECT_EQ(connection->GetClientProcess(&process), oxa::result::Ok);
        wz::http::SocketAddress address;
        EXPECT_EQ(connection->GetServerAddress(&address), oxa::result::Ok);
        oxa::objptr_t<http::IRequestUrl> url;
        EXPECT_EQ(session.GetUrl(url.Receive()), oxa::result::Ok);
        oxa::string8_t analysed;
        oxa::string8_t reported;
        oxa::string16_t wide;
        EXPECT_EQ(url->GetUrl(&analysed), oxa::result::Ok);
        EXPECT_EQ(url->GetUrlString(&reported), oxa::result::Ok);
        EXPECT_EQ(url->GetUrlW(&wide), oxa::result::Ok);
        std::uint32_t flags = 0;
        EXPECT_EQ(session.GetFlags(&flags), oxa::result::Ok);
        wz::helpers::SessionInformation line;
        EXPECT_EQ(RequestHeaderOf(session)->GetRequestLine(&line), oxa::result::Ok);
        seen.push_back(std::to_string(process.processId) + ' ' + std::to_string(address.data[0]) + ' ' +
                       std::string(analysed.view()) + ' ' + std::string(reported.view()) + ' ' +
                       std::to_string(wide.size()) + ' ' + std::to_string(flags) + ' ' +
                       std::string(line.method.view()) + ' ' + Get(*RequestHeaderOf(session), "referer"));
    };
    // Stays empty if the chunk r2 never arrives, so the comparison at the end also proves that the
    // late change was tried.
    std::optional<oxa::result_t> lateChange;
    RegisterBoth(1,
                 {.create =
                      [&](auto& session) {
                          describe(session);
                          EXPECT_EQ(ControllerOf(session)->Reserved3(), oxa::result::NotImplemented);
                          return RequestHeaderOf(session)->SetField("X-Request", "changed");
                      }},
                 {.create =
                      [&](auto& session) {
                          describe(session);
                          oxa::objptr_t<http::IResponseMessageHeader> header;
                          EXPECT_EQ(session.GetResponseHeader(header.Receive()), oxa::result::Ok);
                          http::StatusLine line;
                          EXPECT_EQ(header->GetStatusLine(&line), oxa::result::Ok);
                          seen.push_back(std::to_string(line.statusCode));
                          // The request header has already gone to the server when the response
                          // filter is made, so the server must see "changed" and not "late".
                          EXPECT_EQ(RequestHeaderOf(session)->SetField("X-Request", "late"), oxa::result::InvalidState);
                          return header->SetField("X-Response", "changed");
                      },
                  .data =
                      [&](auto& session, const std::string& chunk) {
                          // By r2 the first chunk has gone to the client together with the
                          // response header. A change is therefore refused, and the client keeps
                          // the value set at creation.
                          if (chunk == "r2") {
                              oxa::objptr_t<http::IResponseMessageHeader> header;
                              EXPECT_EQ(session.GetResponseHeader(header.Receive()), oxa::result::Ok);
                              lateChange = header->SetField("X-Response", "late");
                          }
                          return oxa::result_t{0};
                      }});

    const auto report = RunOnce();

    const std::string expected = std::to_string(BrowserPid) +
                                 " 7 http://www.example.org/\xC3\xBC http://www.example.org/\xC3\xBC 24 1 GET "
                                 "http://www.example.net/";
    EXPECT_THAT(seen, ElementsAre(expected, expected, "200"));
    EXPECT_THAT(report.server.message.fields,
                ElementsAre(HeaderField{"Referer", "http://www.example.net/"}, HeaderField{"X-Request", "changed"}));
    EXPECT_THAT(report.client.message.fields,
                ElementsAre(HeaderField{"Content-Type", "text/plain"}, HeaderField{"X-Response", "changed"}));
    EXPECT_EQ(lateChange, oxa::result::InvalidState);
}

// A message that this host did not make.
class ForeignMessage : public http::IHttpMessage, public oxa::ObjectRootEx<oxa::NoServiceStrategy>, oxa::NonCopyable
{
public:
    using Interfaces = oxa::InterfaceList<http::IHttpMessage>;
};

// Replace and SetResponse take a message through its interface, so a foreign class can be passed
// in. The host answers InvalidArgument to it, as it does to null, and the exchange goes on with no
// decision and the body r1r2.
TEST_F(SessionTest, AMessageThatTheHostDidNotMakeIsRefused)
{
    std::vector<oxa::result_t> answers;
    RegisterBoth(1, {}, {.create = [&](auto& session) {
                     const auto foreign = MakeHostObject<ForeignMessage>();
                     std::uint32_t status = 0;
                     answers.push_back(ControllerOf(session)->Replace(foreign.Get(), &status, nullptr));
                     answers.push_back(ControllerOf(session)->SetResponse(foreign.Get()));
                     answers.push_back(ControllerOf(session)->SetResponse(nullptr));
                     return oxa::result_t{0};
                 }});

    const auto report = RunOnce();

    EXPECT_THAT(answers,
                ElementsAre(oxa::result::InvalidArgument, oxa::result::InvalidArgument, oxa::result::InvalidArgument));
    EXPECT_EQ(report.client.message.body, "r1r2");
    EXPECT_FALSE(report.decision);
}

} // namespace
} // namespace pipeline_test
