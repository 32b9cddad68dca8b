// The proxy in front of the whole stand-in host with the built module, asked by plain HTTP clients
// on loopback, with the in-process origin behind it: what passes and what is blocked, connections
// that carry several requests, bodies in chunks, a cloud answer that comes while a download is under
// way, what the proxy answers itself, clients that go away, tunnels, and many clients at once while
// a filter list changes.
#include "app_core/service_manager/storage_update.h"
#include "host/http_common.h"
#include "host/module.h"
#include "host/proxy/origin_server.h"
#include "host/proxy/proxy_server.h"
#include "host/stand_in_host.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "storage/data_storage.h"
#include "tests/support/latch.h"
#include "tests/support/list_folders.h"
#include "tests/support/scoped_time_zone.h"
#include "wz/anti_banner/rules_provider_factory.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAreArray;
using wz::host::HeaderField;
using wz::host::HeaderFields;
using wz::host::OriginServer;
using wz::host::ProxyServer;

// How long a test waits for what it expects before it fails instead of hanging.
constexpr std::chrono::seconds Patience{120};
constexpr std::string_view TunnelAnswer = "HTTP/1.1 200 Connection established\r\n\r\n";
// Longer than a piece that the origin or the proxy sends at once.
constexpr std::size_t SlowSize = std::size_t{4} * 1024 * 1024;
constexpr const char* DatabaseMarker = "<!-- ZT-WZ-ResponseTemplate AntiMalwareDatabase -->";

// The lines that the proxy writes, for a test to wait for.
class LineSink : public std::streambuf
{
public:
    std::ostream& Stream() noexcept
    {
        return m_stream;
    }

    // The lines so far once there are `count`; a test that gets fewer fails.
    std::vector<std::string> WaitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        EXPECT_TRUE(m_written.wait_for(lock, Patience, [&] { return m_lines.size() >= count; }))
            << "only " << m_lines.size() << " of " << count << " lines came";
        return m_lines;
    }

protected:
    int_type overflow(int_type character) override
    {
        if (traits_type::eq_int_type(character, traits_type::eof())) {
            return traits_type::not_eof(character);
        }
        const std::lock_guard lock(m_mutex);
        if (traits_type::to_char_type(character) == '\n') {
            m_lines.push_back(std::move(m_partial));
            m_partial.clear();
            m_written.notify_all();
        } else {
            m_partial += traits_type::to_char_type(character);
        }
        return character;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_written;
    std::string m_partial;
    std::vector<std::string> m_lines;
    std::ostream m_stream{this};
};

// What a client got for one request.
struct Answer
{
    // 0 when no header came.
    unsigned status = 0;
    HeaderFields fields;
    std::string body;
    // The message ended where its framing says; false when the connection ended first.
    bool whole = false;
    // The connection carries no more requests.
    bool closing = false;
};

// A client of the proxy over one connection on loopback: requests go as the bytes given, answers
// are read as a client reads them. Every wait ends after Patience, so that a fault fails the test.
class ProxyClient
{
public:
    explicit ProxyClient(std::uint16_t port)
    {
        m_stream.expires_after(Patience);
        const ErrorCode error = Await([&](auto done) {
            m_stream.async_connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port), done);
        });
        EXPECT_FALSE(error) << "cannot connect to the proxy: " << error.message();
    }

    void Send(std::string_view bytes)
    {
        m_stream.expires_after(Patience);
        const ErrorCode error =
            Await([&](auto done) { asio::async_write(m_stream, asio::buffer(bytes), Sized(done)); });
        EXPECT_FALSE(error) << "cannot send: " << error.message();
    }

    // The answer to a request; `toHead` when it was a HEAD request, whose answer has no body.
    Answer Receive(bool toHead = false)
    {
        NewParser();
        m_parser->skip(toHead);
        m_stream.expires_after(Patience);
        const ErrorCode error = Await([&](auto done) { http::async_read(m_stream, m_buffer, *m_parser, Sized(done)); });
        return Taken(!error);
    }

    // The header and at least `bytes` of the body; ReceiveRest reads on.
    Answer ReceiveStart(std::size_t bytes)
    {
        NewParser();
        ErrorCode error;
        while (!error && !m_parser->is_done() &&
               (!m_parser->is_header_done() || m_parser->get().body().size() < bytes)) {
            m_stream.expires_after(Patience);
            error = Await([&](auto done) { http::async_read_some(m_stream, m_buffer, *m_parser, Sized(done)); });
        }
        return Taken(!error && m_parser->is_done());
    }

    // The rest of the answer that ReceiveStart began.
    Answer ReceiveRest()
    {
        m_parser->get().body().clear();
        m_stream.expires_after(Patience);
        const ErrorCode error = Await([&](auto done) { http::async_read(m_stream, m_buffer, *m_parser, Sized(done)); });
        return Taken(!error);
    }

    // The bytes as they come until `count` have come or the connection ends.
    std::string ReceiveBytes(std::size_t count)
    {
        std::string bytes(static_cast<const char*>(m_buffer.data().data()), m_buffer.size());
        m_buffer.consume(m_buffer.size());
        std::vector<char> piece(count);
        while (bytes.size() < count) {
            std::size_t read = 0;
            m_stream.expires_after(Patience);
            const ErrorCode error = Await([&](auto done) {
                m_stream.async_read_some(asio::buffer(piece.data(), count - bytes.size()),
                                         [&read, done](ErrorCode result, std::size_t size) mutable {
                                             read = size;
                                             done(result);
                                         });
            });
            bytes.append(piece.data(), read);
            if (error) {
                break;
            }
        }
        return bytes;
    }

    // Every byte until the proxy closes the connection.
    std::string ReceiveUntilClosed()
    {
        constexpr std::size_t Most = std::size_t{64} * 1024 * 1024;
        return ReceiveBytes(Most);
    }

    void Close()
    {
        m_stream.close();
    }

private:
    using ErrorCode = boost::system::error_code;

    template <class Start>
    ErrorCode Await(Start start)
    {
        std::optional<ErrorCode> result;
        start([&result](ErrorCode error) { result = error; });
        m_context.restart();
        m_context.run();
        return result.value_or(asio::error::operation_aborted);
    }

    template <class Done>
    static auto Sized(Done done)
    {
        return [done](ErrorCode error, std::size_t) mutable { done(error); };
    }

    void NewParser()
    {
        m_parser = std::make_unique<http::response_parser<http::string_body>>();
        m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    }

    Answer Taken(bool whole)
    {
        Answer answer;
        if (m_parser->is_header_done()) {
            const auto& message = m_parser->get();
            answer.status = message.result_int();
            for (const auto& field : message) {
                answer.fields.push_back({std::string(field.name_string()), std::string(field.value())});
            }
            answer.closing = !message.keep_alive();
        }
        answer.body = m_parser->get().body();
        answer.whole = whole;
        answer.closing = answer.closing || !whole;
        return answer;
    }

    asio::io_context m_context;
    beast::tcp_stream m_stream{m_context};
    beast::flat_buffer m_buffer;
    std::unique_ptr<http::response_parser<http::string_body>> m_parser;
};

std::string HostOf(std::string_view url)
{
    constexpr std::string_view Separator = "://";
    const std::size_t scheme = url.find(Separator);
    const std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + Separator.size());
    return std::string(rest.substr(0, rest.find('/')));
}

// A request in absolute form, as a client sends it to a proxy; `fields` are whole lines.
std::string Get(std::string_view url, std::string_view fields = {})
{
    return "GET " + std::string(url) + " HTTP/1.1\r\nHost: " + HostOf(url) + "\r\n" + std::string(fields) + "\r\n";
}

std::string Connect(std::string_view authority)
{
    return "CONNECT " + std::string(authority) + " HTTP/1.1\r\nHost: " + std::string(authority) + "\r\n\r\n";
}

const std::string* Field(const HeaderFields& fields, std::string_view name)
{
    return wz::host::FindField(fields, name);
}

class ProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The proxy's threads make block pages.
        wz::test::NameTheLocalZoneForThreads();
        std::string reason;
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
        ASSERT_TRUE(OriginServer::Start(0, m_origin, reason)) << reason;
    }

    void TearDown() override
    {
        m_proxy.reset();
        if (m_host) {
            m_host->Release();
            EXPECT_TRUE(m_module.CanUnload()) << "no object of the module is left";
            m_host.reset();
        }
        m_origin.reset();
    }

    // The host with the features that `options` offers, all by default.
    void StartHost(wz::host::StandInHostOptions options = {})
    {
        options.dataFolder = WZ_HOST_DATA_PATH;
        options.traceLevel = oxa::trace_level::Error;
        std::string reason;
        ASSERT_EQ(wz::host::StandInHost::Start(m_module, options, m_host, reason), oxa::result::Ok) << reason;
    }

    // The proxy in front of the host, which sends every sample name and those of `extraHosts` to
    // the origin, and the name closed.example.com to a port where nobody listens; no other name
    // resolves.
    void StartProxy(std::chrono::milliseconds originTimeout = wz::host::ProxyOptions{}.originTimeout,
                    const wz::host::ProxyHostTable& extraHosts = {})
    {
        wz::host::ProxyOptions options;
        options.systemResolver = false;
        options.originTimeout = originTimeout;
        for (wz::host::ProxyHost host : m_host->config.proxyHosts) {
            host.address = "127.0.0.1";
            host.port = m_origin->Port();
            options.hosts.push_back(host);
        }
        for (wz::host::ProxyHost host : extraHosts) {
            host.port = m_origin->Port();
            options.hosts.push_back(host);
        }
        options.hosts.push_back({"closed.example.com", "127.0.0.1", ClosedPort()});
        std::string reason;
        ASSERT_TRUE(ProxyServer::Start(*m_host, options, m_lines.Stream(), m_proxy, reason)) << reason;
    }

    std::uint16_t Port() const
    {
        return m_proxy->Port();
    }

    // A port of loopback that was just let go.
    static std::uint16_t ClosedPort()
    {
        std::unique_ptr<OriginServer> origin;
        std::string reason;
        EXPECT_TRUE(OriginServer::Start(0, origin, reason)) << reason;
        return origin->Port();
    }

    wz::host::Module m_module;
    std::unique_ptr<wz::host::StandInHost> m_host;
    std::unique_ptr<OriginServer> m_origin;
    LineSink m_lines;
    std::unique_ptr<ProxyServer> m_proxy;
};

// The first request passes to the origin in origin form, without the fields of the client's hop
// and asking for the identity encoding; the second, on the same connection, gets the block page.
TEST_F(ProxyTest, PassesOneRequestAndBlocksTheNextOnTheSameConnection)
{
    StartHost();
    StartProxy();
    ProxyClient client(Port());

    client.Send(Get("http://www.example.org/page?x=1", "Proxy-Connection: keep-alive\r\n"
                                                       "Connection: keep-alive, X-Hop\r\n"
                                                       "X-Hop: 1\r\n"
                                                       "Keep-Alive: 300\r\n"
                                                       "TE: trailers\r\n"
                                                       "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n"
                                                       "Accept-Encoding: gzip, br\r\n"
                                                       "X-End: kept\r\n"));
    const Answer page = client.Receive();
    EXPECT_EQ(page.status, 200U);
    EXPECT_TRUE(page.whole);
    EXPECT_FALSE(page.closing);
    EXPECT_EQ(Field(page.fields, "Connection"), nullptr) << "the origin's own hop ends at the proxy";
    EXPECT_THAT(page.body, HasSubstr("<h1>www.example.org</h1>"));

    client.Send(Get("http://malware.example.com/"));
    const Answer blocked = client.Receive();
    EXPECT_EQ(blocked.status, 403U);
    EXPECT_TRUE(blocked.whole);
    EXPECT_THAT(blocked.body, HasSubstr(DatabaseMarker));

    EXPECT_THAT(m_lines.WaitFor(2), ElementsAre("pass\t-\thttp://www.example.org/page?x=1",
                                                "block\tanti-malware\thttp://malware.example.com/"));
    const auto asked = m_origin->Requests();
    ASSERT_THAT(asked, SizeIs(2)) << "anti-malware judges the origin's answer";
    EXPECT_EQ(asked[0].startLine, "GET /page?x=1 HTTP/1.1");
    EXPECT_THAT(asked[0].fields, Contains(HeaderField{"Host", "www.example.org"}));
    EXPECT_THAT(asked[0].fields, Contains(HeaderField{"Accept-Encoding", "identity"}));
    EXPECT_THAT(asked[0].fields, Contains(HeaderField{"X-End", "kept"}));
    for (const char* hop : {"Proxy-Connection", "X-Hop", "Keep-Alive", "TE", "Proxy-Authorization"}) {
        EXPECT_EQ(Field(asked[0].fields, hop), nullptr) << hop;
    }
    EXPECT_EQ(asked[1].startLine, "GET / HTTP/1.1");
}

// The host table's addresses are read as the host's settings read them, short forms too.
TEST_F(ProxyTest, ReachesAnAddressOfTheHostTableInItsShortForm)
{
    StartHost();
    wz::host::ProxyHost shortForm{"short.example.org", "127.1", 0};
    StartProxy(wz::host::ProxyOptions{}.originTimeout, {shortForm});
    ProxyClient client(Port());

    client.Send(Get("http://short.example.org/page"));
    const Answer page = client.Receive();
    EXPECT_EQ(page.status, 200U);
    EXPECT_THAT(page.body, HasSubstr("<h1>short.example.org</h1>"));
}

// A chunked body goes to the origin as it comes and back whole; the connection carries on.
TEST_F(ProxyTest, StreamsAChunkedRequestBodyToTheOrigin)
{
    StartHost();
    StartProxy();
    const std::string large = wz::host::OriginBytes(std::size_t{300} * 1024);
    ProxyClient client(Port());

    std::string request = "POST http://www.example.org/echo HTTP/1.1\r\nHost: www.example.org\r\n"
                          "Content-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (const std::string& chunk : {std::string("first"), large, std::string("last")}) {
        std::ostringstream size;
        size << std::hex << chunk.size();
        request += size.str() + "\r\n" + chunk + "\r\n";
    }
    request += "0\r\n\r\n";
    client.Send(request);
    const Answer echoed = client.Receive();
    EXPECT_EQ(echoed.status, 200U);
    EXPECT_TRUE(echoed.whole);
    EXPECT_TRUE(echoed.body == "first" + large + "last") << echoed.body.size() << " bytes came back";

    client.Send(Get("http://www.example.org/after"));
    EXPECT_EQ(client.Receive().status, 200U);
    EXPECT_THAT(m_lines.WaitFor(2),
                ElementsAre("pass\t-\thttp://www.example.org/echo", "pass\t-\thttp://www.example.org/after"));
    const auto asked = m_origin->Requests();
    ASSERT_THAT(asked, SizeIs(2));
    EXPECT_EQ(asked[0].startLine, "POST /echo HTTP/1.1");
    EXPECT_EQ(asked[0].bodySize, large.size() + 9);
    EXPECT_THAT(asked[0].fields, Contains(HeaderField{"Transfer-Encoding", "chunked"}));
}

// The cloud holds its answer while a download from a name that only it knows begins; the answer
// then stops the download, which the client can tell is incomplete.
TEST_F(ProxyTest, ALateCloudAnswerStopsADownloadUnderWay)
{
    wz::host::StandInHostOptions options;
    options.antiPhishing = false;
    options.antiBanner = false;
    options.SwitchOffSiteControl();
    options.dnt = false;
    StartHost(options);
    StartProxy();
    const std::string url = "http://cloud-malware.example.com/slow/" + std::to_string(SlowSize);
    m_host->Cloud()->Hold(true);
    ProxyClient client(Port());

    client.Send(Get(url));
    const Answer begun = client.ReceiveStart(1);
    ASSERT_EQ(begun.status, 200U);
    EXPECT_THAT(begun.body, Not(IsEmpty()));
    ASSERT_NE(Field(begun.fields, "Content-Length"), nullptr) << "by which the client tells a short download";
    m_host->Cloud()->Hold(false);
    m_host->Cloud()->WaitUntilIdle();
    m_origin->ReleaseSlow();
    const Answer rest = client.ReceiveRest();

    EXPECT_FALSE(rest.whole) << "the message ends short of its length";
    EXPECT_LT(begun.body.size() + rest.body.size(), SlowSize);
    EXPECT_THAT(m_lines.WaitFor(1), ElementsAre("block\tanti-malware\t" + url));
    EXPECT_EQ(m_proxy->LiveExchanges(), 0U);
}

// Each exchange waits for what its filters asked the cloud before the origin's answer goes on,
// however late the cloud answers: the names that only the cloud knows, and the sites that it puts
// in a blocked category, are blocked.
TEST_F(ProxyTest, WaitsForTheCloudBeforeTheAnswerGoesOn)
{
    constexpr std::uint32_t SlowCloudMs = 200;
    StartHost();
    StartProxy();
    m_host->Cloud()->Delay(SlowCloudMs);
    ProxyClient client(Port());
    for (const char* url : {"http://cloud-malware.example.com/", "http://cloud-phishing.example.com/",
                            "http://harmful.example.com/", "http://arenix.example.com/"}) {
        client.Send(Get(url));
        EXPECT_EQ(client.Receive().status, 403U) << url;
    }
    EXPECT_THAT(m_lines.WaitFor(4), ElementsAre("block\tanti-malware\thttp://cloud-malware.example.com/",
                                                "block\tanti-phishing\thttp://cloud-phishing.example.com/",
                                                "block\tharmful\thttp://harmful.example.com/",
                                                "block\tarenix\thttp://arenix.example.com/"));
}

struct Refusal
{
    const char* name;
    std::string request;
    unsigned status;
    // The exchange's line; null when the request makes none.
    const char* line;
};

// What the proxy answers itself: a request that it cannot read or whose body has no end that it can
// find, a header over its limit, a tunnel to a port where plain HTTP would pass unjudged, an origin
// that it cannot find, reach or hear from. After each it serves the next client.
TEST_F(ProxyTest, AnswersWhatItCannotPassOnAndServesOn)
{
    StartHost();
    // Short, so that the silent origin's time-out comes soon; the origin answers the others at once.
    StartProxy(std::chrono::milliseconds(1000));
    const std::vector<Refusal> refusals{
        {"Malformed", "GET http://www.example.org/ HTTP/1.1\r\nHost www.example.org\r\n\r\n", 400, nullptr},
        {"OriginForm", "GET /page HTTP/1.1\r\nHost: www.example.org\r\n\r\n", 400, nullptr},
        {"OtherScheme", "GET ftp://www.example.org/ HTTP/1.1\r\nHost: www.example.org\r\n\r\n", 400, nullptr},
        {"BadChunk",
         "POST http://www.example.org/echo HTTP/1.1\r\nHost: www.example.org\r\nTransfer-Encoding: chunked\r\n\r\n"
         "zz\r\n",
         400, "pass\t-\thttp://www.example.org/echo"},
        {"EndlessChunkLine",
         "POST http://www.example.org/echo HTTP/1.1\r\nHost: www.example.org\r\nTransfer-Encoding: chunked\r\n\r\n"
         "1;" +
             std::string(std::size_t{300} * 1024, 'a'),
         400, "pass\t-\thttp://www.example.org/echo"},
        {"NotChunkedLast",
         "POST http://www.example.org/echo HTTP/1.1\r\nHost: www.example.org\r\n"
         "Transfer-Encoding: chunked, identity\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         400, nullptr},
        {"TunnelToPlainPort", Connect("www.example.org:80"), 403, nullptr},
        {"OversizedHeader",
         Get("http://www.example.org/", "X-Long: " + std::string(std::size_t{70} * 1024, 'a') + "\r\n"), 431, nullptr},
        {"UnknownName", Get("http://nowhere.example.com/"), 502, "pass\t-\thttp://nowhere.example.com/"},
        {"ClosedPort", Get("http://closed.example.com/"), 502, "pass\t-\thttp://closed.example.com/"},
        {"SilentOrigin", Get("http://www.example.org/silent"), 504, "pass\t-\thttp://www.example.org/silent"},
    };
    std::vector<std::string> lines;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        ProxyClient client(Port());
        client.Send(refusal.request);
        const Answer answer = client.Receive();
        EXPECT_EQ(answer.status, refusal.status);
        EXPECT_TRUE(answer.whole);
        EXPECT_THAT(answer.body, StartsWith("wz_host proxy: "));
        if (refusal.line != nullptr) {
            // The proxy may write an exchange's line after its answer has gone: the next client
            // comes once it is there, so that the lines come in the order of the exchanges.
            lines.emplace_back(refusal.line);
            EXPECT_EQ(m_lines.WaitFor(lines.size()), lines);
        }

        const std::string after = "http://www.example.org/after/" + std::string(refusal.name);
        ProxyClient next(Port());
        next.Send(Get(after));
        EXPECT_EQ(next.Receive().status, 200U);
        lines.push_back("pass\t-\t" + after);
        EXPECT_EQ(m_lines.WaitFor(lines.size()), lines);
    }
    EXPECT_EQ(m_proxy->LiveExchanges(), 0U);
}

// The proxy's own answer to a HEAD request is a header alone: a body would pass for the answer to
// the next request on the connection.
TEST_F(ProxyTest, AnswersAHeadRequestThatItCannotPassOnWithAHeaderAlone)
{
    StartHost();
    StartProxy();
    ProxyClient client(Port());

    client.Send("HEAD http://closed.example.com/ HTTP/1.1\r\nHost: closed.example.com\r\n\r\n");
    const Answer head = client.Receive(true);
    EXPECT_EQ(head.status, 502U);
    EXPECT_FALSE(head.closing);
    client.Send(Get("http://www.example.org/page"));
    const Answer page = client.Receive();
    EXPECT_EQ(page.status, 200U);
    EXPECT_THAT(page.body, HasSubstr("<h1>www.example.org</h1>"));
}

// A client that goes while its download waits on the origin ends the exchange once the proxy
// notices, when the origin sends on.
TEST_F(ProxyTest, AClientThatGoesMidwayLeavesNoExchange)
{
    StartHost();
    StartProxy();
    const std::string url = "http://www.example.org/slow/" + std::to_string(SlowSize);
    {
        ProxyClient client(Port());
        client.Send(Get(url));
        const Answer begun = client.ReceiveStart(1);
        EXPECT_EQ(begun.status, 200U);
        EXPECT_EQ(m_proxy->LiveExchanges(), 1U);
        client.Close();
    }
    m_origin->ReleaseSlow();

    EXPECT_THAT(m_lines.WaitFor(1), ElementsAre("pass\t-\t" + url));
    EXPECT_EQ(m_proxy->LiveExchanges(), 0U);
}

// The adware blocker's TLS filter blocks a server whose category the cloud has given; its first
// hello asks the cloud and passes. Another server's tunnel carries the bytes untouched, those that
// came with the CONNECT among them.
TEST_F(ProxyTest, RefusesTheTunnelThatATlsFilterBlocksAndPassesOthersUntouched)
{
    StartHost();
    StartProxy();
    {
        ProxyClient first(Port());
        first.Send(Connect("adware.example.com:443"));
        EXPECT_EQ(first.ReceiveBytes(TunnelAnswer.size()), TunnelAnswer);
    }
    ProxyClient refused(Port());
    refused.Send(Connect("adware.example.com:443"));
    const Answer answer = refused.Receive();
    EXPECT_EQ(answer.status, 403U);

    const std::string inside = "GET /headers HTTP/1.1\r\nHost: inside.example.org\r\nX-Inside: untouched\r\n"
                               "Accept-Encoding: gzip\r\nConnection: close\r\n\r\n";
    ProxyClient tunnel(Port());
    tunnel.Send(Connect("www.example.org:443") + inside);
    const std::string bytes = tunnel.ReceiveUntilClosed();
    EXPECT_THAT(bytes, StartsWith(std::string(TunnelAnswer) + "HTTP/1.1 200 OK\r\n"));
    EXPECT_THAT(bytes, HasSubstr("\r\n\r\nHost: inside.example.org\nX-Inside: untouched\nAccept-Encoding: gzip\n"
                                 "Connection: close\n"))
        << "the origin got the request as the client wrote it, with no field of the filters";

    EXPECT_THAT(m_lines.WaitFor(3),
                ElementsAre("pass\t-\thttps://adware.example.com/", "block\tadware\thttps://adware.example.com/",
                            "pass\t-\thttps://www.example.org/"));
    EXPECT_EQ(m_origin->Requests().back().startLine, "GET /headers HTTP/1.1");
}

// A sample request and what its client and line must show.
struct Sample
{
    const char* url;
    const char* referer;
    // ACTION<TAB>FEATURE.
    const char* verdict;
    // 0: the connection is cut.
    unsigned status;
};

const std::vector<Sample>& Samples()
{
    static const std::vector<Sample> Table{
        {"http://www.example.org/", nullptr, "pass\t-", 200},
        {"http://malware.example.com/", nullptr, "block\tanti-malware", 403},
        {"http://cloud-malware.example.com/", nullptr, "block\tanti-malware", 403},
        {"http://phishing.example.com/", nullptr, "block\tanti-phishing", 403},
        {"http://prohibited.example.com/", nullptr, "block\tsite-blocker", 403},
        {"http://harmful.example.com/", nullptr, "block\tharmful", 403},
        {"http://adware.example.com/", nullptr, "block\tadware", 0},
        {"http://ads.example.net/", "http://www.example.org/", "block\tanti-banner", 200},
        {"http://tracker.example.net/", "http://www.example.org/", "block\tdnt", 403},
        {"http://www.example.org/download/100000?", nullptr, "pass\t-", 200},
    };
    return Table;
}

// The sample's URL for one client's round, a URL of its own.
std::string UrlOf(const Sample& sample, std::size_t client, std::size_t round)
{
    std::string url(sample.url);
    url.append("c").append(std::to_string(client)).append("r").append(std::to_string(round));
    return url;
}

// Anti-banner's list of the data folder with one more rule, for a name that no sample uses.
oxa::objptr_t<storage::IDataStorage> UpdatedList(wz::test::ListFolders& folders)
{
    std::ifstream shipped(std::filesystem::path(WZ_HOST_DATA_PATH) / "storage" / "el0001.txt", std::ios::binary);
    std::string list{std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>()};
    list += "\n||banners.example.com^\n";
    return folders.List(list);
}

// 64 clients at once, each with 20 requests of the samples, while anti-banner's lists are updated
// halfway: every request gets its answer, and every exchange its feature's verdict.
TEST_F(ProxyTest, Serves64ConnectionsAtOnceThroughAListUpdate)
{
    constexpr std::size_t Clients = 64;
    constexpr std::size_t Rounds = 20;
    wz::host::StandInHostOptions options;
    options.keepRecords = false;
    StartHost(options);
    StartProxy();
    const std::string download = wz::host::OriginBytes(100000);
    wz::test::ListFolders folders("proxy", "el0001.txt");
    const auto list = UpdatedList(folders);
    oxa::objptr_t<wz::anti_banner::IRulesProviderFactory> rules;
    ASSERT_EQ(m_host->Locator().GetService(wz::anti_banner::IRulesProviderFactory::Iid, 0, rules.ReceiveObject()),
              oxa::result::Ok);
    oxa::objptr_t<app_core::service_manager::IStorageUpdateDelegate> update;
    ASSERT_EQ(rules->QueryInterface(app_core::service_manager::IStorageUpdateDelegate::Iid, update.ReceiveObject()),
              oxa::result::Ok);

    wz::test::Latch halfway(static_cast<std::ptrdiff_t>(Clients));
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    std::vector<std::string> expected;
    for (std::size_t client = 0; client < Clients; ++client) {
        for (std::size_t round = 0; round < Rounds; ++round) {
            const Sample& sample = Samples()[(client + round) % Samples().size()];
            expected.push_back(std::string(sample.verdict) + '\t' + UrlOf(sample, client, round));
        }
    }
    std::vector<std::thread> threads;
    threads.reserve(Clients);
    for (std::size_t client = 0; client < Clients; ++client) {
        threads.emplace_back([&, client] {
            auto connection = std::make_unique<ProxyClient>(Port());
            for (std::size_t round = 0; round < Rounds; ++round) {
                if (round == Rounds / 2) {
                    halfway.count_down();
                }
                const Sample& sample = Samples()[(client + round) % Samples().size()];
                const std::string url = UrlOf(sample, client, round);
                const std::string referer =
                    sample.referer == nullptr ? std::string() : "Referer: " + std::string(sample.referer) + "\r\n";
                connection->Send(Get(url, referer));
                const Answer answer = connection->Receive();
                const bool downloading = url.find("/download/") != std::string::npos;
                const bool expectedAnswer = sample.status == 0 ? answer.status == 0 && !answer.whole
                                                               : answer.status == sample.status && answer.whole &&
                                                                     (!downloading || answer.body == download);
                if (!expectedAnswer) {
                    const std::lock_guard lock(failuresMutex);
                    failures.push_back(url + ": status " + std::to_string(answer.status) +
                                       (answer.whole ? ", whole" : ", cut"));
                }
                if (answer.closing) {
                    connection = std::make_unique<ProxyClient>(Port());
                }
            }
        });
    }
    halfway.wait();
    EXPECT_EQ(update->VerifyUpdate(list.Get()), oxa::result::Ok);
    EXPECT_EQ(update->CommitUpdate(), oxa::result::Ok);
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_THAT(failures, IsEmpty());
    EXPECT_THAT(m_lines.WaitFor(expected.size()), UnorderedElementsAreArray(expected));
    ProxyClient late(Port());
    late.Send(Get("http://banners.example.com/b.png", "Referer: http://www.example.org/\r\n"));
    EXPECT_EQ(late.Receive().status, 200U) << "the updated list's stub";
    EXPECT_EQ(m_lines.WaitFor(expected.size() + 1).back(), "block\tanti-banner\thttp://banners.example.com/b.png");
    EXPECT_EQ(m_proxy->LiveExchanges(), 0U);
}

} // namespace
