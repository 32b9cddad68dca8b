// The origin behind the proxy, asked by a plain HTTP client on loopback: what each path answers,
// several requests on one connection, chunked and announced bodies, and the slow answer that waits
// for its release.
#include "host/http_common.h"
#include "host/proxy/origin_server.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::asio::ip::tcp;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using wz::host::OriginBytes;
using wz::host::OriginRequest;
using wz::host::OriginServer;
using Response = http::response<http::string_body>;

// Beast writes an HTTP version as major times ten plus minor, so 11 is HTTP/1.1, whose connections
// stay open unless a message says otherwise.
constexpr unsigned Http11 = 11;
constexpr const char* SampleHost = "www.example.org";
// Larger than any piece that the origin sends or reads at once, and no multiple of one.
constexpr std::size_t LargeSize = 3 * 1024 * 1024 + 7;
// How long a test waits for the origin to reach a state before it fails.
constexpr std::chrono::seconds Patience{30};

// Port 0 lets the system pick a free port, so callers read the real one from Port(). EXPECT_TRUE
// records a failed start but lets the function return, so each test follows with ASSERT_NE on the
// pointer before using it.
std::unique_ptr<OriginServer> StartedOrigin()
{
    std::unique_ptr<OriginServer> origin;
    std::string reason;
    EXPECT_TRUE(OriginServer::Start(0, origin, reason)) << reason;
    return origin;
}

// Whether `condition` holds before the test runs out of patience; it yields, never sleeps.
bool Eventually(const std::function<bool()>& condition)
{
    // The steady clock does not jump when the system time is set. The condition is tried before
    // the deadline is looked at, so it is tested at least once.
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// Bytes over the whole range, zeros and line ends included, so that an echo that treats the body
// as text shows up. The index / 7 term keeps the pattern from repeating every 256 bytes: index 0
// gives 0, index 1 gives 131, index 7 gives 918 % 256 = 150.
std::string BinaryBody(std::size_t size)
{
    std::string body(size, '\0');
    for (std::size_t index = 0; index < size; ++index) {
        body[index] = static_cast<char>((index * 131 + index / 7) % 256);
    }
    return body;
}

// The first `size` bytes of OriginBytes; a mismatch says where, not the whole megabytes.
MATCHER_P(AreOriginBytes, size, "are the first " + std::to_string(size) + " origin bytes")
{
    const std::string expected = OriginBytes(size);
    if (arg == expected) {
        return true;
    }
    // With both ends given, std::mismatch stops at the shorter range. An answer of 5 right bytes
    // where 10 were expected is thus reported as size 5, differing first at byte 5.
    const auto difference = std::mismatch(arg.begin(), arg.end(), expected.begin(), expected.end());
    *result_listener << "of size " << arg.size() << ", differing first at byte " << (difference.first - arg.begin());
    return false;
}

// One connection to the origin, spoken to synchronously.
class Client
{
public:
    // Connecting throws on failure, as do the sends and reads below that take no error code; the
    // exception fails the running test.
    explicit Client(std::uint16_t port) : m_socket(m_context)
    {
        m_socket.connect({asio::ip::address_v4::loopback(), port});
    }

    // The bytes go out exactly as given, past Beast's serializer, which lets a test choose its own
    // chunk borders, hold back a body or send something that is no HTTP.
    void SendRaw(std::string_view text)
    {
        asio::write(m_socket, asio::buffer(text.data(), text.size()));
    }

    // Adds no framing of its own: a request with a body needs prepare_payload first, or the origin
    // cannot tell where the body ends.
    template <class Body>
    void Send(http::request<Body>& request)
    {
        http::write(m_socket, request);
    }

    // The whole of the next answer; `head` for the answer to a HEAD request.
    Response Receive(bool head = false)
    {
        http::response_parser<http::string_body> parser;
        // Lifts Beast's default limit on the size of a body.
        parser.body_limit(boost::none);
        // The answer to a HEAD request may announce a length without sending a body; without the
        // skip the parser would wait for those bytes.
        parser.skip(head);
        http::read(m_socket, m_buffer, parser);
        return parser.release();
    }

    // Sends while it receives, as a client does, so that an answer that streams back before the
    // request has gone cannot stall both sides.
    Response Exchange(http::request<http::string_body>& request)
    {
        auto sending = std::async(std::launch::async, [&] { Send(request); });
        Response response = Receive(request.method() == http::verb::head);
        // Rethrows whatever Send threw on the other thread. If Receive throws first, the
        // destructor of the std::async future still waits for the sending, so the request that the
        // lambda refers to outlives its use.
        sending.get();
        return response;
    }

    // Reads up to the end of the header and leaves the parser in m_parser for ReceiveRestOfBody.
    // The returned reference holds until the next call, which replaces the parser.
    http::response_parser<http::string_body>& ReceiveHeader()
    {
        m_parser = std::make_unique<http::response_parser<http::string_body>>();
        m_parser->body_limit(boost::none);
        http::read_header(m_socket, m_buffer, *m_parser);
        return *m_parser;
    }

    // Needs a ReceiveHeader before it, once for each call, because release() moves the message out
    // of the parser. The parser goes on where it stopped, so the result is the whole body,
    // including any part that arrived with the header.
    std::string ReceiveRestOfBody()
    {
        http::read(m_socket, m_buffer, *m_parser);
        return m_parser->release().body();
    }

    // Reads until the origin closes the connection.
    void ReadUntilClosed()
    {
        std::array<char, 4096> bytes{};
        boost::system::error_code error;
        // An orderly close and a reset both end the loop, and what still arrives is dropped. No
        // deadline applies here; Patience bounds Eventually alone.
        while (!error) {
            m_socket.read_some(asio::buffer(bytes), error);
        }
    }

private:
    // Declared before the socket because the socket is built on it and must be destroyed first.
    asio::io_context m_context;
    tcp::socket m_socket;
    // Kept between calls: one read may take in bytes of the next answer, and these would be lost
    // with a buffer local to Receive.
    boost::beast::flat_buffer m_buffer;
    // The answer whose header ReceiveHeader read.
    std::unique_ptr<http::response_parser<http::string_body>> m_parser;
};

http::request<http::string_body> RequestFor(http::verb method, std::string_view target,
                                            std::string_view host = SampleHost)
{
    http::request<http::string_body> request{method, target, Http11};
    request.set(http::field::host, host);
    return request;
}

struct PathCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits and underscores.
    const char* name;
    http::verb method;
    const char* target;
    const char* host;
    // Empty for a request without a body. A std::string, since a body may contain zero bytes.
    std::string body;
    http::status status;
    const char* contentType;
    ::testing::Matcher<std::string> content;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the
// parameter's contents, which can run to megabytes.
void PrintTo(const PathCase& path, std::ostream* stream)
{
    *stream << path.name;
}

class OriginPaths : public ::testing::TestWithParam<PathCase>
{};

TEST_P(OriginPaths, AnswerAsTheTableSays)
{
    const PathCase& path = GetParam();
    const auto origin = StartedOrigin();
    ASSERT_NE(origin, nullptr);
    Client client(origin->Port());
    auto request = RequestFor(path.method, path.target, path.host);
    if (!path.body.empty()) {
        request.body() = path.body;
        // Sets Content-Length from the body.
        request.prepare_payload();
    }

    const Response response = client.Exchange(request);
    EXPECT_EQ(response.result(), path.status);
    EXPECT_EQ(response[http::field::content_type], path.contentType);
    EXPECT_THAT(response.body(), path.content);
    // Relies on the origin having recorded the request by the time its whole answer has arrived.
    // The assertion also guards front(), which must not be called on an empty vector.
    ASSERT_EQ(origin->Requests().size(), 1U);
    EXPECT_EQ(origin->Requests().front().bodySize, path.body.size());
}

// The number in LargeDownload is LargeSize written out: 3 * 1024 * 1024 + 7 = 3145735, so the two
// change together. Strings with zero bytes carry an explicit length, as construction from a bare
// literal would stop at the first zero. Several rows add a query or upper-case letters, which must
// not change the path's answer.
INSTANTIATE_TEST_SUITE_P(
    EachPath, OriginPaths,
    ::testing::Values(
        PathCase{"NoDownload", http::verb::get, "/download/0", SampleHost, "", http::status::ok,
                 "application/octet-stream", IsEmpty()},
        PathCase{"LargeDownload", http::verb::get, "/download/3145735", SampleHost, "", http::status::ok,
                 "application/octet-stream", AreOriginBytes(LargeSize)},
        PathCase{"DownloadInAbsoluteForm", http::verb::get, "http://www.example.org/download/10?x=1", SampleHost, "",
                 http::status::ok, "application/octet-stream", AreOriginBytes(10U)},
        PathCase{"DownloadOfNoSize", http::verb::get, "/download/ten", SampleHost, "", http::status::not_found,
                 "text/plain; charset=utf-8", Not(IsEmpty())},
        PathCase{"LargeEcho", http::verb::post, "/echo", SampleHost, BinaryBody(LargeSize), http::status::ok,
                 "application/octet-stream", BinaryBody(LargeSize)},
        PathCase{"EchoOfAnyMethod", http::verb::put, "/echo?q=1", SampleHost, std::string("a\0\r\n\r\nb", 7),
                 http::status::ok, "application/octet-stream", std::string("a\0\r\n\r\nb", 7)},
        PathCase{"Headers", http::verb::get, "/headers", SampleHost, "", http::status::ok, "text/plain; charset=utf-8",
                 "Host: www.example.org\n"},
        PathCase{"Gif", http::verb::get, "/ads/banner.gif", SampleHost, "", http::status::ok, "image/gif",
                 StartsWith(std::string("GIF89a\x01\x00\x01\x00", 10))},
        PathCase{"Png", http::verb::get, "/Images/A.PNG?v=2", SampleHost, "", http::status::ok, "image/png",
                 StartsWith(std::string("\x89PNG\r\n\x1a\n", 8))},
        PathCase{"Page", http::verb::get, "/", SampleHost, "", http::status::ok, "text/html; charset=utf-8",
                 AllOf(StartsWith("<!DOCTYPE html>"), HasSubstr("<h1>www.example.org</h1>"),
                       HasSubstr("<a href=\"/next\">"))},
        PathCase{"PageOfAHostileHost", http::verb::post, "/any/where", "<b>&\"", "form=1", http::status::ok,
                 "text/html; charset=utf-8", AllOf(HasSubstr("&lt;b&gt;&amp;&quot;"), Not(HasSubstr("<b>")))}),
    [](const ::testing::TestParamInfo<PathCase>& tested) { return std::string(tested.param.name); });

TEST(OriginServer, AnswersManyRequestsOnOneConnectionAndKeepsEach)
{
    const auto origin = StartedOrigin();
    ASSERT_NE(origin, nullptr);
    Client client(origin->Port());

    auto download = RequestFor(http::verb::get, "/download/100000");
    EXPECT_THAT(client.Exchange(download).body(), AreOriginBytes(100000U));
    // Chunks of several sizes, one with an extension.
    client.SendRaw("POST /echo HTTP/1.1\r\nHost: www.example.org\r\nTransfer-Encoding: chunked\r\n\r\n"
                   "5\r\nhello\r\n1;note=1\r\n \r\n5\r\nworld\r\n0\r\n\r\n");
    EXPECT_EQ(client.Receive().body(), "hello world");
    auto headers = RequestFor(http::verb::get, "/headers");
    headers.set("X-Probe", "one two");
    EXPECT_EQ(client.Exchange(headers).body(), "Host: www.example.org\nX-Probe: one two\n");
    auto last = RequestFor(http::verb::get, "/last.png");
    // For HTTP/1.1 this adds "Connection: close"; ReadUntilClosed below returns when the origin
    // acts on it.
    last.keep_alive(false);
    EXPECT_EQ(client.Exchange(last).result(), http::status::ok);
    client.ReadUntilClosed();

    const std::vector<OriginRequest> requests = origin->Requests();
    EXPECT_THAT(requests, ElementsAre(Field(&OriginRequest::startLine, "GET /download/100000 HTTP/1.1"),
                                      Field(&OriginRequest::startLine, "POST /echo HTTP/1.1"),
                                      Field(&OriginRequest::startLine, "GET /headers HTTP/1.1"),
                                      Field(&OriginRequest::startLine, "GET /last.png HTTP/1.1")));
    // The indexing below needs this, since a failed EXPECT_THAT does not end the test.
    ASSERT_EQ(requests.size(), 4U);
    // Counts the decoded body, 5 + 1 + 5 bytes, without chunk sizes or the extension.
    EXPECT_EQ(requests[1].bodySize, 11U);
    EXPECT_THAT(requests[1].fields, ElementsAre(wz::host::HeaderField{"Host", "www.example.org"},
                                                wz::host::HeaderField{"Transfer-Encoding", "chunked"}));
    EXPECT_THAT(requests[2].fields, ElementsAre(wz::host::HeaderField{"Host", "www.example.org"},
                                                wz::host::HeaderField{"X-Probe", "one two"}));
}

// A HEAD answer announces the length of what a GET would get and sends none of it: the next
// answer on the connection must not be taken for its body.
TEST(OriginServer, AnswersAHeadWithTheLengthAlone)
{
    const auto origin = StartedOrigin();
    ASSERT_NE(origin, nullptr);
    Client client(origin->Port());

    for (const char* target : {"/download/100", "/"}) {
        auto head = RequestFor(http::verb::head, target);
        const Response response = client.Exchange(head);
        EXPECT_EQ(response.result(), http::status::ok) << target;
        EXPECT_NE(response[http::field::content_length], "0") << target;
        EXPECT_THAT(response.body(), IsEmpty()) << target;
    }
    // Body bytes wrongly sent after either HEAD answer would be read here as the start of this
    // answer, and parsing would fail.
    auto download = RequestFor(http::verb::get, "/download/100");
    EXPECT_THAT(client.Exchange(download).body(), AreOriginBytes(100U));
}

// A client that asks whether to send its body hears so first, and then the answer.
TEST(OriginServer, LetsAClientThatExpectsToContinueSendItsBody)
{
    const auto origin = StartedOrigin();
    ASSERT_NE(origin, nullptr);
    Client client(origin->Port());

    client.SendRaw("POST /echo HTTP/1.1\r\nHost: www.example.org\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n");
    // A 1xx answer has no body, so Receive returns after its header and leaves the final answer
    // for the next call.
    EXPECT_EQ(client.Receive().result(), http::status::continue_);
    client.SendRaw("hello");
    EXPECT_EQ(client.Receive().body(), "hello");
}

// Either closes the connection after its answer.
TEST(OriginServer, RefusesWhatIsNoRequestAndAHeaderTooLarge)
{
    constexpr std::size_t OverTheLimit = std::size_t{70} * 1024;
    const auto origin = StartedOrigin();
    ASSERT_NE(origin, nullptr);
    struct Refused
    {
        std::string request;
        http::status status;
    };
    for (const Refused& refused :
         {Refused{"NOT HTTP AT ALL\r\n\r\n", http::status::bad_request},
          Refused{"GET / HTTP/1.1\r\nHost: www.example.org\r\nX-Long: " + std::string(OverTheLimit, 'a') + "\r\n\r\n",
                  http::status::request_header_fields_too_large}}) {
        // A new connection for each case, as the origin closes the one it refused.
        Client client(origin->Port());
        client.SendRaw(refused.request);
        // The cut keeps the 70 KiB header out of a failure message.
        EXPECT_EQ(client.Receive().result(), refused.status) << refused.request.substr(0, 20);
        client.ReadUntilClosed();
    }
}

TEST(OriginServer, HoldsSlowAnswersAfterTheirFirstPieceUntilReleased)
{
    constexpr std::size_t SlowSize = 300000;
    const auto origin = StartedOrigin();
    ASSERT_NE(origin, nullptr);
    Client first(origin->Port());
    Client second(origin->Port());
    for (Client* client : {&first, &second}) {
        auto slow = RequestFor(http::verb::get, "/slow/300000");
        // Exchange would not do here: it waits for the whole body, which the origin holds back
        // until ReleaseSlow.
        client->Send(slow);
        EXPECT_EQ(client->ReceiveHeader().content_length().value_or(0), SlowSize);
    }
    // Having the header does not tell the client that the origin has come to its wait, so the
    // count is polled.
    ASSERT_TRUE(Eventually([&] { return origin->SlowWaiting() == 2; })) << origin->SlowWaiting();

    origin->ReleaseSlow();
    EXPECT_THAT(first.ReceiveRestOfBody(), AreOriginBytes(SlowSize));
    EXPECT_THAT(second.ReceiveRestOfBody(), AreOriginBytes(SlowSize));
    EXPECT_EQ(origin->SlowWaiting(), 0U);

    // Once released, a slow answer no longer waits.
    auto later = RequestFor(http::verb::get, "/slow/10");
    EXPECT_THAT(first.Exchange(later).body(), AreOriginBytes(10U));
}

// Stop ends the answers that wait and the connections that the origin never answers.
TEST(OriginServer, StopsWhileAnswersWait)
{
    const auto origin = StartedOrigin();
    ASSERT_NE(origin, nullptr);
    Client silent(origin->Port());
    Client slow(origin->Port());
    auto unanswered = RequestFor(http::verb::post, "/silent");
    // Three bytes mark this request among the recorded ones. The two connections may be recorded
    // in either order, so the check below looks at both entries.
    unanswered.body() = "abc";
    unanswered.prepare_payload();
    silent.Send(unanswered);
    auto held = RequestFor(http::verb::get, "/slow/100");
    slow.Send(held);
    slow.ReceiveHeader();
    ASSERT_TRUE(Eventually([&] {
        const auto requests = origin->Requests();
        // The size is tested before the elements are indexed, as early polls may find fewer than
        // two requests.
        return origin->SlowWaiting() == 1 && requests.size() == 2 &&
               (requests[0].bodySize == 3 || requests[1].bodySize == 3);
    }));

    origin->Stop();
    silent.ReadUntilClosed();
    slow.ReadUntilClosed();
    // A second Stop must return too.
    origin->Stop();
}

TEST(OriginServer, RefusesAPortInUseInOneLine)
{
    const auto running = StartedOrigin();
    ASSERT_NE(running, nullptr);
    // Already holds a running origin, to show that a failed Start leaves the caller's pointer as
    // it was.
    auto kept = StartedOrigin();
    ASSERT_NE(kept, nullptr);
    OriginServer* const before = kept.get();

    std::string reason;
    EXPECT_FALSE(OriginServer::Start(running->Port(), kept, reason));
    EXPECT_EQ(reason, "127.0.0.1:" + std::to_string(running->Port()) + ": address in use");
    EXPECT_EQ(kept.get(), before);
    EXPECT_NE(kept->Port(), running->Port());
}

} // namespace
