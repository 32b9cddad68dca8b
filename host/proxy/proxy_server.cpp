#include "host/proxy/proxy_server.h"

#include "host/ascii.h"
#include "host/feature_names.h"
#include "host/http_exchange.h"
#include "host/proxy/proxy_messages.h"
#include "host/url_host.h"
#include "host/url_info_service.h"
#include "internal/platform/address_text.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace wz::host {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using Clock = std::chrono::steady_clock;
using RequestParser = http::request_parser<http::buffer_body>;
using ResponseParser = http::response_parser<http::buffer_body>;

// GCC 12 may destroy twice a temporary that lives across a co_await, such as one of ?: or of the
// right side of &&: the coroutines here await with named values only.
constexpr auto AsTuple = asio::as_tuple(asio::use_awaitable);

// What a body is read in: small enough that memory stays flat, large enough that a 100 MB
// download is no crawl.
constexpr std::size_t PieceSize = std::size_t{64} * 1024;
// Beast's 8 KiB would turn away the long cookies and URLs that a browser may send.
constexpr std::uint32_t HeaderLimit = std::uint32_t{64} * 1024;
// What a connection's read buffer may hold: a header, or a piece and the framing around it. A
// chunk's size line without an end fails the read instead of filling memory.
constexpr std::size_t ReadBufferLimit = HeaderLimit + PieceSize;
// How much of the origin's answer is read ahead of the client. The client gets the answer only once
// its request has gone, so an origin that sends more than this before it has read the request
// waits for the proxy, and the proxy for it, until the origin's time is up: the price of memory
// that does not grow with what an origin sends.
constexpr std::size_t ReadAheadLimit = std::size_t{1024} * 1024;
// How long a connection that the proxy ends is read on, so that the client gets the last answer
// rather than a reset for what it was still sending.
constexpr std::chrono::seconds LingerTime{2};
constexpr std::size_t LingerLimit = std::size_t{1024} * 1024;
// How long the acceptor rests after a failed accept. An error that lasts, such as a process out of
// descriptors, comes back at once on every try; the rest lets the exchanges under way end and
// give back what accepting needs, instead of a thread spinning.
constexpr std::chrono::milliseconds AcceptRetryPause{100};
constexpr unsigned Http11 = 11;
constexpr unsigned FirstInterimStatus = 100;
constexpr unsigned FirstFinalStatus = 200;
constexpr unsigned SwitchingProtocols = 101;

constexpr std::string_view PlainText = "text/plain; charset=utf-8";
constexpr std::string_view ContinueLine = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::string_view TunnelLine = "HTTP/1.1 200 Connection established\r\n\r\n";

std::string Text(beast::string_view text)
{
    return {text.data(), text.size()};
}

std::string Loopback(std::uint16_t port)
{
    return "127.0.0.1:" + std::to_string(port);
}

template <class Fields>
HeaderFields FieldsOf(const Fields& message)
{
    HeaderFields fields;
    for (const auto& field : message) {
        fields.push_back({Text(field.name_string()), Text(field.value())});
    }
    return fields;
}

// The client's fields as the pipeline and the origin get them: the request-target names the
// host, and the body comes readable.
HeaderFields ForwardedRequestFields(const http::request<http::buffer_body>& request, const RequestTarget& target)
{
    HeaderFields fields = EndToEndFields(FieldsOf(request));
    // The proxy answers 100 Continue itself: the body streams to the origin as it comes.
    RemoveFields(fields, "Expect");
    SetField(fields, "Host", AuthorityOf(target.host, target.port, HttpPort));
    SetField(fields, "Accept-Encoding", "identity");
    return fields;
}

// An HTTP/1.0 client knows no interim answer and sends its body anyway.
bool ExpectsContinue(const http::request<http::buffer_body>& request)
{
    if (request.version() < Http11) {
        return false;
    }
    const auto expect = request.find(http::field::expect);
    return expect != request.end() && EqualIgnoringAsciiCase(Text(expect->value()), "100-continue");
}

bool IsParseError(const ErrorCode& error)
{
    return error.category() == http::make_error_code(http::error::bad_method).category() &&
           error != http::error::end_of_stream && error != http::error::partial_message;
}

// The status of a response line "HTTP/1.1 403 Forbidden"; 0 when it has none.
unsigned StatusOf(std::string_view startLine)
{
    const std::size_t space = startLine.find(' ');
    unsigned status = 0;
    for (std::size_t index = space + 1; space != std::string_view::npos && index < startLine.size(); ++index) {
        const char digit = startLine[index];
        if (digit < '0' || digit > '9') {
            break;
        }
        status = status * 10 + static_cast<unsigned>(digit - '0');
    }
    return status;
}

// A short answer of the proxy's own, as text; the header alone for a HEAD request, whose answer
// has no body.
std::string OwnAnswer(http::status status, std::string_view text, bool closing, bool headOnly = false)
{
    const std::string line =
        "HTTP/1.1 " + std::to_string(static_cast<unsigned>(status)) + ' ' + Text(http::obsolete_reason(status));
    const HeaderFields fields{{"Content-Type", std::string(PlainText)}, {"Cache-Control", "no-store"}};
    std::string body = "wz_host proxy: " + std::string(text) + '\n';
    std::string header = HeaderText(line, fields, {Framing::Length, body.size()}, closing);
    return headOnly ? header : header + body;
}

// A read buffer that takes a whole piece at a time: a fresh one reads only 512 bytes.
beast::flat_buffer ReadBuffer()
{
    beast::flat_buffer buffer(ReadBufferLimit);
    buffer.reserve(PieceSize);
    return buffer;
}

const ProxyHost* FindProxyHost(const ProxyHostTable& table, std::string_view name)
{
    name = WithoutRootDot(name);
    const auto found = std::find_if(table.begin(), table.end(),
                                    [name](const ProxyHost& host) { return EqualIgnoringAsciiCase(host.name, name); });
    return found == table.end() ? nullptr : &*found;
}

// The address of a host table's text, read by the parser that the host's settings checked it
// with, so that every form they accept ("127.1" too) is an address here.
std::optional<asio::ip::address> AddressOfText(const std::string& text)
{
    const bool ipv6 = text.find(':') != std::string::npos;
    oxa::platform::SocketAddress parsed;
    if (!oxa::platform::ParseAddressText(
            text.c_str(), ipv6 ? oxa::platform::AddressFamily::IPv6 : oxa::platform::AddressFamily::IPv4, parsed)) {
        return std::nullopt;
    }
    if (ipv6) {
        asio::ip::address_v6::bytes_type bytes{};
        std::copy_n(parsed.bytes.begin(), bytes.size(), bytes.begin());
        return asio::ip::address_v6(bytes, parsed.scopeId);
    }
    asio::ip::address_v4::bytes_type bytes{};
    std::copy_n(parsed.bytes.begin(), bytes.size(), bytes.begin());
    return asio::ip::address_v4(bytes);
}

// Up to three pieces, written as one.
struct Pieces
{
    std::string_view first;
    std::string_view second;
    std::string_view third;
};

asio::awaitable<bool> WriteAll(beast::tcp_stream& stream, Pieces pieces, std::chrono::milliseconds timeout)
{
    const std::array<asio::const_buffer, 3> buffers{asio::buffer(pieces.first), asio::buffer(pieces.second),
                                                    asio::buffer(pieces.third)};
    stream.expires_after(timeout);
    const auto [error, written] = co_await asio::async_write(stream, buffers, AsTuple);
    co_return !error;
}

// A body piece as `framing` puts it on the hop.
asio::awaitable<bool> WriteBody(beast::tcp_stream& stream, const HopFraming& framing, std::string_view body,
                                std::chrono::milliseconds timeout)
{
    if (body.empty() || framing.framing == Framing::NoBody) {
        co_return true;
    }
    if (framing.framing == Framing::Chunked) {
        const std::string head = ChunkHead(body.size());
        co_return co_await WriteAll(stream, {head, body, ChunkEnd}, timeout);
    }
    co_return co_await WriteAll(stream, {body, {}, {}}, timeout);
}

// Tells the peer that no more comes. It fails only where the peer has gone already, which is no
// matter.
void EndSending(beast::tcp_stream& stream) noexcept
{
    ErrorCode ignored;
    std::ignore = stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

// One exchange in progress, for LiveExchanges.
class LiveExchange
{
public:
    explicit LiveExchange(std::atomic<std::size_t>& count) noexcept : m_count(count)
    {
        m_count.fetch_add(1);
    }
    ~LiveExchange()
    {
        End();
    }
    LiveExchange(const LiveExchange&) = delete;
    LiveExchange& operator=(const LiveExchange&) = delete;

    void End() noexcept
    {
        if (!m_ended) {
            m_ended = true;
            m_count.fetch_sub(1);
        }
    }

private:
    std::atomic<std::size_t>& m_count;
    bool m_ended = false;
};

class Connection;

// What every connection of one proxy shares. Connections are tracked so that Stop can close them.
struct ProxyShared
{
    ProxyShared(StandInHost& standInHost, const ProxyOptions& proxyOptions, std::ostream& lineStream)
        : host(standInHost), options(proxyOptions), m_lines(lineStream)
    {}

    void WriteLine(const std::string& line)
    {
        const std::lock_guard lock(m_linesMutex);
        m_lines << line << '\n' << std::flush;
    }
    // False once the proxy stops: the connection is to be dropped.
    bool Track(const std::shared_ptr<Connection>& connection);
    void Forget(const Connection* connection);
    // Closes every connection on its own strand; no connection is tracked any more.
    void CloseAll();

    StandInHost& host;
    const ProxyOptions options;
    std::atomic<std::size_t> liveExchanges{0};
    std::atomic<std::uint64_t> nextTag{1};

private:
    std::ostream& m_lines;
    std::mutex m_linesMutex;
    std::mutex m_connectionsMutex;
    bool m_stopping = false;
    std::map<const Connection*, std::weak_ptr<Connection>> m_connections;
};

// What came of waiting for the origin.
enum class Arrival : std::uint8_t
{
    Come,
    // The origin closed the connection, or the proxy did.
    Gone,
    // The time-out passed.
    Late,
};

// The connection to the origin for one exchange, and what has come from it so far: the answer's
// header and its body pieces, read on while the request still goes. All on its connection's
// strand.
class OriginLink
{
public:
    OriginLink(const asio::any_io_executor& executor, bool headRequest)
        : stream(executor), m_changed(executor), m_drained(executor), m_headRequest(headRequest)
    {}

    // Reads the origin's answer until it is whole, the origin goes or Close.
    static asio::awaitable<void> ReadAnswer(std::shared_ptr<OriginLink> self)
    {
        co_await self->Read();
    }

    // Waits until the answer's header has come, into `header`, the origin went, or `deadline`.
    asio::awaitable<Arrival> WaitForHeader(Clock::time_point deadline, ServerResponse& header)
    {
        co_await WaitUntil(&OriginLink::HeaderOrOver, deadline);
        if (m_header) {
            header = std::move(*m_header);
            co_return Arrival::Come;
        }
        if (m_over || m_closed) {
            co_return Arrival::Gone;
        }
        co_return Arrival::Late;
    }
    // Waits until a body piece has come, the answer has ended, or `deadline`.
    asio::awaitable<void> WaitForPiece(Clock::time_point deadline)
    {
        return WaitUntil(&OriginLink::PieceOrOver, deadline);
    }
    // The next body piece that has come; empty with `ended` set once the answer is whole, empty
    // and not `ended` when the origin went or was too slow.
    std::string TakePiece(bool& ended)
    {
        ended = false;
        if (m_pieces.empty()) {
            ended = m_whole;
            return {};
        }
        std::string piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_queued -= piece.size();
        m_drained.cancel();
        return piece;
    }
    void Close()
    {
        m_closed = true;
        stream.close();
        m_changed.cancel();
        m_drained.cancel();
    }
    bool Closed() const noexcept
    {
        return m_closed;
    }

    beast::tcp_stream stream;

private:
    asio::awaitable<void> Read()
    {
        beast::flat_buffer buffer = ReadBuffer();
        std::optional<ResponseParser> parser;
        if (const bool read = co_await ReadHeader(buffer, parser); !read || !parser) {
            End(false);
            co_return;
        }
        ResponseParser& response = *parser;
        std::vector<char> piece(PieceSize);
        while (!response.is_done()) {
            while (m_queued >= ReadAheadLimit && !m_closed) {
                m_drained.expires_at(Clock::time_point::max());
                co_await m_drained.async_wait(AsTuple);
            }
            if (m_closed) {
                co_return;
            }
            auto& body = response.get().body();
            body.data = piece.data();
            body.size = piece.size();
            stream.expires_never();
            const auto [error, read] = co_await http::async_read_some(stream, buffer, response, AsTuple);
            if (error && error != http::error::need_buffer) {
                End(false);
                co_return;
            }
            if (const std::size_t got = piece.size() - body.size; got > 0) {
                m_pieces.emplace_back(piece.data(), got);
                m_queued += got;
                m_changed.cancel();
            }
        }
        End(true);
    }

    // Reads past interim answers to the final one; false when the origin goes first.
    asio::awaitable<bool> ReadHeader(beast::flat_buffer& buffer, std::optional<ResponseParser>& parser)
    {
        for (;;) {
            ResponseParser& fresh = parser.emplace();
            fresh.header_limit(HeaderLimit);
            fresh.body_limit(std::numeric_limits<std::uint64_t>::max());
            fresh.skip(m_headRequest);
            stream.expires_never();
            if (const auto [error, read] = co_await http::async_read_header(stream, buffer, fresh, AsTuple);
                error || m_closed) {
                co_return false;
            }
            const unsigned status = fresh.get().result_int();
            // The proxy asked for no upgrade: a switch of protocols is no answer it can pass on.
            if (status == SwitchingProtocols) {
                co_return false;
            }
            if (status >= FirstInterimStatus && status < FirstFinalStatus) {
                continue;
            }
            const auto& response = fresh.get();
            const beast::string_view reason = response.reason();
            m_header = ServerResponse{"HTTP/1.1", static_cast<std::uint16_t>(status),
                                      reason.empty() ? Text(http::obsolete_reason(response.result())) : Text(reason),
                                      EndToEndFields(FieldsOf(response))};
            m_changed.cancel();
            co_return true;
        }
    }

    void End(bool whole)
    {
        m_over = true;
        m_whole = whole;
        m_changed.cancel();
    }

    bool HeaderOrOver() const noexcept
    {
        return m_header.has_value() || m_over;
    }
    bool PieceOrOver() const noexcept
    {
        return !m_pieces.empty() || m_over;
    }

    asio::awaitable<void> WaitUntil(bool (OriginLink::*ready)() const noexcept, Clock::time_point deadline)
    {
        while (!(this->*ready)() && !m_closed && Clock::now() < deadline) {
            m_changed.expires_at(deadline);
            co_await m_changed.async_wait(AsTuple);
        }
    }

    asio::steady_timer m_changed;
    asio::steady_timer m_drained;
    const bool m_headRequest;
    std::optional<ServerResponse> m_header;
    std::deque<std::string> m_pieces;
    std::size_t m_queued = 0;
    // The answer ended, whole or not.
    bool m_over = false;
    bool m_whole = false;
    bool m_closed = false;
};

// What one party got of an exchange so far, as the proxy passed it on.
struct PartyState
{
    bool headerSent = false;
    bool complete = false;
    bool cut = false;
    HopFraming framing;
};

// One client connection: its requests one after another, each as an exchange of the stand-in
// pipeline, or its tunnel. Everything runs on the connection's strand.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    Connection(ProxyShared& shared, tcp::socket socket)
        : m_shared(shared), m_client(std::move(socket)), m_buffer(ReadBuffer()), m_resolver(m_client.get_executor())
    {}

    asio::any_io_executor Executor()
    {
        return m_client.get_executor();
    }

    static asio::awaitable<void> Run(std::shared_ptr<Connection> self)
    {
        try {
            co_await self->Serve();
        } catch (const std::exception&) {
            // A failure of one connection ends it alone; its exchange has gone with the frame.
            self->Close();
        }
        self->m_shared.Forget(self.get());
    }

    // Ends whatever the connection does; on its strand.
    void Close()
    {
        m_closed = true;
        m_client.close();
        m_resolver.cancel();
        if (m_origin) {
            m_origin->Close();
        }
        if (m_tunnel) {
            m_tunnel->close();
        }
    }

private:
    const ProxyOptions& Options() const noexcept
    {
        return m_shared.options;
    }

    asio::awaitable<void> Serve()
    {
        bool lingering = false;
        while (!m_closed) {
            RequestParser parser;
            parser.header_limit(HeaderLimit);
            parser.body_limit(std::numeric_limits<std::uint64_t>::max());
            m_client.expires_after(Options().idleTimeout);
            const auto [error, read] = co_await http::async_read_header(m_client, m_buffer, parser, AsTuple);
            if (error == http::error::header_limit) {
                const std::string text = "the request's header is over " + std::to_string(HeaderLimit) + " bytes";
                co_await Refuse(http::status::request_header_fields_too_large, text);
                lingering = true;
                break;
            }
            if (error) {
                if (IsParseError(error)) {
                    const std::string text = "the request cannot be read: " + error.message();
                    co_await Refuse(http::status::bad_request, text);
                    lingering = true;
                }
                break;
            }
            if (parser.get().count(http::field::transfer_encoding) != 0 && !parser.chunked()) {
                // Its body has no end that the proxy could find, and its bytes must not pass for
                // the next request.
                co_await Refuse(http::status::bad_request, "a request's Transfer-Encoding must end with chunked");
                lingering = true;
                break;
            }
            if (parser.get().method() == http::verb::connect) {
                co_await Tunnel(parser);
                break;
            }
            bool keepAlive = false;
            lingering = !co_await Relay(parser, keepAlive);
            if (!keepAlive) {
                break;
            }
        }
        if (lingering) {
            co_await Linger();
        }
        Close();
    }

    // Answers with the proxy's own message and ends the connection.
    asio::awaitable<void> Refuse(http::status status, std::string_view text)
    {
        const std::string answer = OwnAnswer(status, text, true);
        co_await WriteAll(m_client, {answer, {}, {}}, Options().idleTimeout);
    }

    // Says that no more comes and reads what the client still sends, for a while.
    asio::awaitable<void> Linger()
    {
        EndSending(m_client);
        std::vector<char> piece(PieceSize);
        for (std::size_t drained = 0; drained < LingerLimit && !m_closed;) {
            m_client.expires_after(LingerTime);
            const auto [error, read] = co_await m_client.async_read_some(asio::buffer(piece), AsTuple);
            if (error) {
                break;
            }
            drained += read;
        }
    }

    // Where the origin of `target` is; none, with `reason`, when nowhere.
    asio::awaitable<std::vector<tcp::endpoint>> Resolve(const RequestTarget& target, std::string& reason)
    {
        std::vector<tcp::endpoint> endpoints;
        ErrorCode error;
        if (const ProxyHost* listed = FindProxyHost(Options().hosts, target.host)) {
            const std::uint16_t port = listed->port != 0 ? listed->port : target.port;
            if (const auto address = AddressOfText(listed->address)) {
                endpoints.emplace_back(*address, port);
            } else {
                reason = target.host + ": the host table's address " + listed->address + " is no address";
            }
        } else if (const auto literal = asio::ip::make_address(target.host, error); !error) {
            endpoints.emplace_back(literal, target.port);
        } else if (!Options().systemResolver) {
            reason = target.host + ": the name is not in the host table";
        } else {
            const std::string service = std::to_string(target.port);
            const auto [resolveError, results] = co_await m_resolver.async_resolve(target.host, service, AsTuple);
            for (const auto& result : results) {
                endpoints.push_back(result.endpoint());
            }
            if (resolveError) {
                reason = target.host + ": the name cannot be resolved: " + resolveError.message();
            }
        }
        co_return endpoints;
    }

    // Connects `stream` to the origin of `target`; "" once connected, else why not.
    asio::awaitable<std::string> Connect(beast::tcp_stream& stream, const RequestTarget& target)
    {
        std::string reason;
        const std::vector<tcp::endpoint> endpoints = co_await Resolve(target, reason);
        if (m_closed) {
            reason = "the proxy stops";
        }
        if (endpoints.empty() || m_closed) {
            co_return reason;
        }
        stream.expires_after(Options().originTimeout);
        const auto [error, endpoint] = co_await stream.async_connect(endpoints, AsTuple);
        if (error) {
            reason = AuthorityOf(target.host, target.port, 0) + ": ";
            reason +=
                error == beast::error::timeout ? std::string("no connection within the time-out") : error.message();
        }
        co_return reason;
    }

    asio::awaitable<bool> WriteToClient(Pieces pieces)
    {
        co_return co_await WriteAll(m_client, pieces, Options().idleTimeout);
    }

    // Tells which feature blocked, once the exchange has gone.
    void WriteLine(const ExchangeReport& report, std::string_view url)
    {
        m_shared.WriteLine(VerdictLine(report, url));
    }

    // CONNECT: the TLS filters decide on the server name; the bytes go through untouched.
    asio::awaitable<void> Tunnel(RequestParser& parser);
    asio::awaitable<void> Pump(beast::tcp_stream& from, beast::tcp_stream& to);

    // One request and its answer; false when the connection ends with unread bytes from the
    // client. `keepAlive` tells whether it may carry another request.
    asio::awaitable<bool> Relay(RequestParser& parser, bool& keepAlive);

    ProxyShared& m_shared;
    beast::tcp_stream m_client;
    beast::flat_buffer m_buffer;
    tcp::resolver m_resolver;
    bool m_closed = false;
    // The current exchange's origin, or the tunnel's, for Close.
    std::shared_ptr<OriginLink> m_origin;
    beast::tcp_stream* m_tunnel = nullptr;

    friend class ExchangeDriver;
};

// Drives one exchange of the stand-in pipeline for a request that the client sent: every step
// under the exchange's lookup tag, and after each step what reached each party onto its socket.
class ExchangeDriver
{
public:
    ExchangeDriver(Connection& connection, const http::request<http::buffer_body>& request, std::string url,
                   RequestTarget target, bool hadBody)
        : m_connection(connection),
          m_shared(connection.m_shared),
          m_url(std::move(url)),
          m_target(std::move(target)),
          m_method(Text(request.method_string())),
          m_keepAlive(request.keep_alive() && request.version() >= Http11),
          m_clientKnowsChunks(request.version() >= Http11),
          m_hadBody(hadBody),
          m_tag(m_shared.nextTag.fetch_add(1)),
          m_live(m_shared.liveExchanges)
    {
        ClientRequest client = m_shared.host.RequestFor(m_url, ForwardedRequestFields(request, m_target));
        client.method = m_method;
        client.version = request.version() >= Http11 ? "HTTP/1.1" : "HTTP/1.0";
        Step([&] { m_exchange = m_shared.host.Pipeline().Begin(client); });
    }
    // Only the report and the line can fail, for want of memory, and a proxy without memory cannot
    // serve on either: ending the program is all there is.
    ~ExchangeDriver() // NOLINT(bugprone-exception-escape)
    {
        End();
    }
    ExchangeDriver(const ExchangeDriver&) = delete;
    ExchangeDriver& operator=(const ExchangeDriver&) = delete;

    asio::awaitable<void> Deliver()
    {
        Deliveries deliveries;
        Step([&] { deliveries = m_exchange->Take(); });
        co_await ToServer(std::move(deliveries.server));
        co_await ToClient(std::move(deliveries.client));
    }

    asio::awaitable<void> ClientSends(std::string_view chunk)
    {
        Step([&] { m_exchange->ClientSends(chunk); });
        co_await Deliver();
    }

    asio::awaitable<void> ClientEnds()
    {
        Step([&] { m_exchange->ClientEnds(); });
        WaitForTheCloud();
        co_await Deliver();
    }

    // The origin's answer, once the request has gone, unless the client has had one already.
    asio::awaitable<void> Respond()
    {
        if (Answered()) {
            co_return;
        }
        if (!m_origin || m_origin->Closed()) {
            if (m_originFailure.empty()) {
                m_originFailure = "nothing went to the origin";
            }
            co_await Fail(http::status::bad_gateway, m_originFailure);
            co_return;
        }
        ServerResponse response;
        if (const Arrival arrival = co_await m_origin->WaitForHeader(Deadline(), response); arrival != Arrival::Come) {
            const std::string origin = AuthorityOf(m_target.host, m_target.port, HttpPort);
            if (arrival == Arrival::Late) {
                const std::string text =
                    origin + " did not answer within " + std::to_string(m_shared.options.originTimeout.count()) + " ms";
                co_await Fail(http::status::gateway_timeout, text);
            } else if (!m_connection.m_closed) {
                const std::string text = origin + " closed the connection without an answer";
                co_await Fail(http::status::bad_gateway, text);
            }
            co_return;
        }
        Step([&] { m_exchange->ServerResponds(response); });
        WaitForTheCloud();
        co_await Deliver();
        while (!Over()) {
            bool ended = false;
            co_await m_origin->WaitForPiece(Deadline());
            const std::string piece = m_origin->TakePiece(ended);
            if (!piece.empty()) {
                Step([&] { m_exchange->ServerSends(piece); });
                co_await Deliver();
                continue;
            }
            if (ended) {
                Step([&] { m_exchange->ServerEnds(); });
                co_await Deliver();
            }
            break;
        }
    }

    // Whether the client can take another request on the connection.
    bool KeepsTheConnection() const noexcept
    {
        return m_keepAlive && m_client.complete && !m_client.cut && !m_clientGone &&
               m_client.framing.framing != Framing::UntilClose;
    }

    // Lets the exchange go and says how it went.
    void End()
    {
        if (!m_exchange) {
            return;
        }
        if (m_origin) {
            m_origin->Close();
        }
        const ExchangeReport report = m_exchange->Report();
        Step([&] { m_exchange.reset(); });
        m_live.End();
        m_connection.WriteLine(report, m_url);
        m_connection.m_origin.reset();
    }

    bool ClientGone() const noexcept
    {
        return m_clientGone;
    }

    // The client gets the proxy's own answer when it has had none.
    asio::awaitable<void> Fail(http::status status, std::string_view text)
    {
        if (m_client.headerSent || m_clientGone) {
            co_return;
        }
        m_client.headerSent = true;
        m_client.complete = true;
        m_client.framing = {Framing::Length, 0};
        const std::string answer = OwnAnswer(status, text, !m_keepAlive, EqualIgnoringAsciiCase(m_method, "HEAD"));
        m_clientGone = !co_await m_connection.WriteToClient({answer, {}, {}});
    }

private:
    template <class Call>
    void Step(Call call)
    {
        const LookupTag tag(m_tag);
        call();
    }

    void WaitForTheCloud() const
    {
        if (const UrlInfoService* cloud = m_shared.host.Cloud()) {
            cloud->WaitUntilAnswered(m_tag);
        }
    }

    Clock::time_point Deadline() const
    {
        return Clock::now() + m_shared.options.originTimeout;
    }

    bool Answered() const noexcept
    {
        return m_clientGone || m_client.complete || m_client.cut;
    }

    // Nothing more that the origin sends can reach anyone.
    bool Over() const
    {
        return m_clientGone || m_client.cut || m_exchange->Report().ended;
    }

    asio::awaitable<void> ToServer(Delivery delivery)
    {
        if (delivery.header) {
            co_await OpenOrigin(*delivery.header, delivery.complete, delivery.body.size());
        }
        if (m_origin && !m_originWriteFailed) {
            if (!co_await WriteBody(m_origin->stream, m_server.framing, delivery.body,
                                    m_shared.options.originTimeout)) {
                m_originWriteFailed = true;
            }
            if (delivery.complete && !m_server.complete && m_server.framing.framing == Framing::Chunked) {
                const bool ended =
                    co_await WriteAll(m_origin->stream, {LastChunk, {}, {}}, m_shared.options.originTimeout);
                m_originWriteFailed = !ended;
            }
        }
        m_server.complete = m_server.complete || delivery.complete;
        if (delivery.cut && m_origin) {
            m_origin->Close();
        }
    }

    // The server side got its header: connects to the origin and sends it, then reads its answer.
    asio::awaitable<void> OpenOrigin(const HttpMessageText& header, bool complete, std::size_t bodySize)
    {
        m_server.headerSent = true;
        const bool head = EqualIgnoringAsciiCase(m_method, "HEAD");
        m_origin = std::make_shared<OriginLink>(m_connection.Executor(), head);
        m_connection.m_origin = m_origin;
        m_originFailure = co_await m_connection.Connect(m_origin->stream, m_target);
        if (!m_originFailure.empty()) {
            m_origin->Close();
            m_origin.reset();
            co_return;
        }
        m_server.framing = RequestFraming(header.fields, complete, bodySize, m_hadBody);
        const std::string text =
            HeaderText(OriginRequestLine(header.startLine, m_target.originForm), header.fields, m_server.framing, true);
        if (!co_await WriteAll(m_origin->stream, {text, {}, {}}, m_shared.options.originTimeout)) {
            m_originWriteFailed = true;
        }
        asio::co_spawn(m_connection.Executor(), OriginLink::ReadAnswer(m_origin), asio::detached);
    }

    asio::awaitable<void> ToClient(Delivery delivery)
    {
        if (m_clientGone) {
            co_return;
        }
        if (delivery.header && !m_client.headerSent) {
            m_client.headerSent = true;
            const bool bodiless = !ResponseHasBody(m_method, StatusOf(delivery.header->startLine));
            m_client.framing = ResponseFraming(delivery.header->fields, delivery.complete, delivery.body.size(),
                                               bodiless, m_clientKnowsChunks);
            const bool closing = !m_keepAlive || m_client.framing.framing == Framing::UntilClose;
            const std::string text =
                HeaderText(delivery.header->startLine, delivery.header->fields, m_client.framing, closing);
            m_clientGone = !co_await m_connection.WriteToClient({text, {}, {}});
        }
        if (!m_clientGone) {
            m_clientGone = !co_await WriteBody(m_connection.m_client, m_client.framing, delivery.body,
                                               m_shared.options.idleTimeout);
        }
        if (!m_clientGone && delivery.complete && !m_client.complete) {
            m_client.complete = true;
            if (m_client.framing.framing == Framing::Chunked) {
                m_clientGone = !co_await m_connection.WriteToClient({LastChunk, {}, {}});
            }
        }
        m_client.cut = m_client.cut || (delivery.cut && !m_client.complete);
    }

    Connection& m_connection;
    ProxyShared& m_shared;
    const std::string m_url;
    const RequestTarget m_target;
    const std::string m_method;
    const bool m_keepAlive;
    const bool m_clientKnowsChunks;
    const bool m_hadBody;
    const std::uint64_t m_tag;
    LiveExchange m_live;
    std::unique_ptr<HttpExchange> m_exchange;
    PartyState m_server;
    PartyState m_client;
    bool m_clientGone = false;
    std::shared_ptr<OriginLink> m_origin;
    std::string m_originFailure;
    bool m_originWriteFailed = false;
};

asio::awaitable<bool> Connection::Relay(RequestParser& parser, bool& keepAlive)
{
    keepAlive = false;
    const auto& request = parser.get();
    std::string url = Text(request.target());
    std::optional<RequestTarget> target = TargetOfHttpUrl(url);
    if (!target) {
        const std::string text = "a request names its origin by an absolute http URL, not " + url;
        co_await Refuse(http::status::bad_request, text);
        co_return false;
    }
    const bool hadBody = parser.chunked() || parser.content_length().has_value();
    if (hadBody && !parser.is_done() && ExpectsContinue(request)) {
        if (const bool continued = co_await WriteToClient({ContinueLine, {}, {}}); !continued) {
            co_return true;
        }
    }

    ExchangeDriver exchange(*this, request, std::move(url), std::move(*target), hadBody);
    co_await exchange.Deliver();
    std::vector<char> piece(PieceSize);
    while (!parser.is_done()) {
        auto& body = parser.get().body();
        body.data = piece.data();
        body.size = piece.size();
        m_client.expires_after(Options().idleTimeout);
        const auto [error, read] = co_await http::async_read_some(m_client, m_buffer, parser, AsTuple);
        if (error && error != http::error::need_buffer) {
            if (IsParseError(error)) {
                const std::string text = "the request's body cannot be read: " + error.message();
                co_await exchange.Fail(http::status::bad_request, text);
            }
            co_return false;
        }
        if (const std::size_t got = piece.size() - body.size; got > 0) {
            co_await exchange.ClientSends(std::string_view(piece.data(), got));
        }
    }
    co_await exchange.ClientEnds();
    co_await exchange.Respond();
    keepAlive = exchange.KeepsTheConnection() && !m_closed;
    exchange.End();
    co_return true;
}

asio::awaitable<void> Connection::Tunnel(RequestParser& parser)
{
    const auto& request = parser.get();
    const std::string authority = Text(request.target());
    const std::optional<RequestTarget> target = TargetOfAuthority(authority);
    if (!target || !parser.is_done()) {
        const std::string text = "CONNECT names its server by host:port, not " + authority;
        co_await Refuse(http::status::bad_request, text);
        co_await Linger();
        co_return;
    }
    if (target->port != HttpsPort) {
        // The bytes of a tunnel pass no filter but the TLS filters' look at the name: plain HTTP
        // through one would pass unjudged.
        const std::string text = "CONNECT goes to port " + std::to_string(HttpsPort) + " only, not " + authority;
        co_await Refuse(http::status::forbidden, text);
        co_await Linger();
        co_return;
    }
    const std::string url = "https://" + AuthorityOf(target->host, target->port, HttpsPort) + "/";
    ClientRequest hello = m_shared.host.RequestFor(url);
    hello.method = "CONNECT";
    hello.version = request.version() >= Http11 ? "HTTP/1.1" : "HTTP/1.0";
    hello.tls = TlsRequest{target->host, target->host};
    ExchangeReport report;
    {
        LiveExchange live(m_shared.liveExchanges);
        const std::uint64_t tagged = m_shared.nextTag.fetch_add(1);
        const LookupTag tag(tagged);
        // The request filters leave CONNECT alone: only the connection filters decide. What they
        // asked the cloud is answered before the client hears, as for any exchange.
        auto exchange = m_shared.host.Pipeline().Begin(hello);
        if (const UrlInfoService* cloud = m_shared.host.Cloud()) {
            cloud->WaitUntilAnswered(tagged);
        }
        report = exchange->Report();
    }
    WriteLine(report, url);
    if (report.tls == TlsDecision::Block) {
        const std::string text = "the tunnel to " + authority + " is blocked";
        co_await Refuse(http::status::forbidden, text);
        co_await Linger();
        co_return;
    }

    beast::tcp_stream origin(Executor());
    m_tunnel = &origin;
    if (const std::string failure = co_await Connect(origin, *target); !failure.empty()) {
        m_tunnel = nullptr;
        co_await Refuse(http::status::bad_gateway, failure);
        co_await Linger();
        co_return;
    }
    // What the client sent after its CONNECT already belongs to the tunnel.
    const std::string early(static_cast<const char*>(m_buffer.data().data()), m_buffer.size());
    m_buffer.consume(m_buffer.size());
    bool open = co_await WriteToClient({TunnelLine, {}, {}});
    if (open) {
        open = co_await WriteAll(origin, {early, {}, {}}, Options().originTimeout);
    }
    if (open) {
        using namespace asio::experimental::awaitable_operators;
        co_await (Pump(m_client, origin) && Pump(origin, m_client));
    }
    m_tunnel = nullptr;
    origin.close();
}

// One direction of a tunnel, until its end; an end is passed on as such, a failure closes both.
asio::awaitable<void> Connection::Pump(beast::tcp_stream& from, beast::tcp_stream& to)
{
    std::vector<char> piece(PieceSize);
    for (;;) {
        // A tunnel may rest in one direction while the other carries a download.
        from.expires_never();
        const auto [error, read] = co_await from.async_read_some(asio::buffer(piece), AsTuple);
        if (read > 0) {
            to.expires_never();
            const auto [written, count] = co_await asio::async_write(to, asio::buffer(piece.data(), read), AsTuple);
            if (written) {
                from.close();
                to.close();
                co_return;
            }
        }
        if (error == asio::error::eof) {
            EndSending(to);
            co_return;
        }
        if (error) {
            from.close();
            to.close();
            co_return;
        }
    }
}

bool ProxyShared::Track(const std::shared_ptr<Connection>& connection)
{
    const std::lock_guard lock(m_connectionsMutex);
    if (m_stopping) {
        return false;
    }
    m_connections.emplace(connection.get(), connection);
    return true;
}

void ProxyShared::Forget(const Connection* connection)
{
    const std::lock_guard lock(m_connectionsMutex);
    m_connections.erase(connection);
}

void ProxyShared::CloseAll()
{
    std::vector<std::shared_ptr<Connection>> open;
    {
        const std::lock_guard lock(m_connectionsMutex);
        m_stopping = true;
        for (const auto& [key, connection] : m_connections) {
            if (auto kept = connection.lock()) {
                open.push_back(std::move(kept));
            }
        }
    }
    for (const auto& connection : open) {
        asio::post(connection->Executor(), [connection] { connection->Close(); });
    }
}

} // namespace

class ProxyServer::Impl
{
public:
    Impl(StandInHost& host, const ProxyOptions& options, std::ostream& lines)
        : m_shared(host, options, lines),
          m_accepting(asio::make_strand(m_io)),
          m_acceptor(m_accepting),
          m_work(m_io.get_executor())
    {}

    bool Listen(std::string& reason)
    {
        const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), m_shared.options.port);
        try {
            m_acceptor.open(endpoint.protocol());
#if !defined(BOOST_ASIO_WINDOWS)
            // So that a proxy started again finds its port free of the last one's closing
            // connections; on Windows the option would let it take a port that another program
            // listens on.
            m_acceptor.set_option(tcp::acceptor::reuse_address(true));
#endif
            m_acceptor.bind(endpoint);
            m_acceptor.listen(asio::socket_base::max_listen_connections);
            m_port = m_acceptor.local_endpoint().port();
        } catch (const boost::system::system_error& error) {
            reason = Loopback(m_shared.options.port) + ": ";
            reason +=
                error.code() == asio::error::address_in_use ? std::string("address in use") : error.code().message();
            return false;
        }
        return true;
    }

    void Serve()
    {
        asio::co_spawn(m_accepting, Accept(), asio::detached);
        const std::size_t threads = std::max<std::size_t>(1, m_shared.options.threads);
        for (std::size_t index = 0; index < threads; ++index) {
            m_threads.emplace_back([this] { m_io.run(); });
        }
    }

    void Stop()
    {
        if (m_stopped) {
            return;
        }
        m_stopped = true;
        // Closing fails only for an acceptor that is closed already.
        asio::post(m_accepting, [this] {
            ErrorCode ignored;
            std::ignore = m_acceptor.close(ignored);
        });
        m_shared.CloseAll();
        m_work.reset();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        m_threads.clear();
    }

    std::uint16_t Port() const noexcept
    {
        return m_port;
    }

    std::size_t LiveExchanges() const noexcept
    {
        return m_shared.liveExchanges.load();
    }

private:
    asio::awaitable<void> Accept()
    {
        for (;;) {
            tcp::socket socket(asio::make_strand(m_io));
            const auto [error] = co_await m_acceptor.async_accept(socket, AsTuple);
            if (!m_acceptor.is_open()) {
                co_return;
            }
            if (error) {
                asio::steady_timer pause(m_accepting, AcceptRetryPause);
                co_await pause.async_wait(AsTuple);
                continue;
            }
            const auto connection = std::make_shared<Connection>(m_shared, std::move(socket));
            if (!m_shared.Track(connection)) {
                co_return;
            }
            asio::co_spawn(connection->Executor(), Connection::Run(connection), asio::detached);
        }
    }

    ProxyShared m_shared;
    asio::io_context m_io;
    // The acceptor's own strand.
    asio::strand<asio::io_context::executor_type> m_accepting;
    tcp::acceptor m_acceptor;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    std::vector<std::thread> m_threads;
    std::uint16_t m_port = 0;
    bool m_stopped = false;
};

bool ProxyServer::Start(StandInHost& host, const ProxyOptions& options, std::ostream& lines,
                        std::unique_ptr<ProxyServer>& proxy, std::string& reason)
{
    auto impl = std::make_unique<Impl>(host, options, lines);
    if (!impl->Listen(reason)) {
        return false;
    }
    impl->Serve();
    proxy.reset(new ProxyServer(std::move(impl)));
    return true;
}

ProxyServer::ProxyServer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl))
{}

// Only the allocation of Stop's one small task and the joining of the threads can throw, and a
// proxy that cannot be stopped cannot be left serving either: ending the program is all there is.
ProxyServer::~ProxyServer() // NOLINT(bugprone-exception-escape)
{
    Stop();
}

std::string ProxyServer::Address() const
{
    return Loopback(m_impl->Port());
}

std::uint16_t ProxyServer::Port() const noexcept
{
    return m_impl->Port();
}

std::size_t ProxyServer::LiveExchanges() const noexcept
{
    return m_impl->LiveExchanges();
}

void ProxyServer::Stop()
{
    m_impl->Stop();
}

} // namespace wz::host
