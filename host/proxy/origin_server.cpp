#include "host/proxy/origin_server.h"

#include "host/ascii.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

namespace wz::host {

namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::asio::ip::tcp;
using ErrorCode = boost::system::error_code;
using Request = http::request<http::buffer_body>;
using RequestParser = http::request_parser<http::buffer_body>;

constexpr auto AsTuple = asio::as_tuple(asio::use_awaitable);

// What a body is read and a download sent in: small enough that memory stays flat, large enough
// that a 100 MB download is no crawl.
constexpr std::size_t PieceSize = std::size_t{64} * 1024;
// Beast's 8 KiB would turn away the long cookies and URLs that a browser may send.
constexpr std::uint32_t HeaderLimit = 64 * 1024;
constexpr unsigned Http11 = 11;

constexpr std::string_view DownloadPrefix = "/download/";
constexpr std::string_view SlowPrefix = "/slow/";
constexpr std::string_view EchoPath = "/echo";
constexpr std::string_view HeadersPath = "/headers";
constexpr std::string_view SilentPath = "/silent";

constexpr std::string_view OctetStream = "application/octet-stream";
constexpr std::string_view PlainText = "text/plain; charset=utf-8";
constexpr std::string_view Html = "text/html; charset=utf-8";

// One pixel each, in a blue that the anti-banner's transparent stub does not have, so that a
// client can tell the origin's image from the stub.
constexpr std::array<unsigned char, 35> GifImage{0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                                 0x00, 0x33, 0x66, 0x99, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
                                                 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
constexpr std::array<unsigned char, 69> PngImage{
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
    0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x30, 0x4E, 0x9B, 0x09, 0x00, 0x02, 0x02, 0x01, 0x33, 0x68,
    0x7A, 0x31, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Byte n of every download. Each byte depends on its offset, not on a short period, so that a
// piece lost, doubled or moved changes what arrives.
char OriginByte(std::uint64_t offset) noexcept
{
    constexpr std::uint64_t GoldenRatio = 0x9E3779B97F4A7C15ULL;
    constexpr unsigned TopByte = 56;
    return static_cast<char>(((offset + 1) * GoldenRatio) >> TopByte);
}

void FillOriginBytes(std::uint64_t offset, char* data, std::size_t size) noexcept
{
    for (std::size_t index = 0; index < size; ++index) {
        data[index] = OriginByte(offset + index);
    }
}

template <std::size_t Size>
std::string TextOf(const std::array<unsigned char, Size>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

std::string EscapedHtml(std::string_view text)
{
    std::string escaped;
    for (const char character : text) {
        switch (character) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

std::string PageFor(std::string_view host)
{
    const std::string name = EscapedHtml(host);
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + name + "</title></head><body><h1>" + name +
           "</h1><p>An example page from the origin.</p><p><a href=\"/next\">Next page</a></p></body></html>";
}

// The path of an origin-form ("/a?b") or absolute-form ("http://host/a?b") target, without its
// query.
std::string_view PathOf(std::string_view target)
{
    if (const std::size_t scheme = target.find("://"); scheme != std::string_view::npos && !target.starts_with('/')) {
        const std::size_t path = target.find('/', scheme + 3);
        target = path == std::string_view::npos ? std::string_view("/") : target.substr(path);
    }
    return target.substr(0, target.find_first_of("?#"));
}

bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && EqualIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

enum class Route : std::uint8_t
{
    Download,
    Slow,
    Echo,
    Headers,
    Silent,
    Gif,
    Png,
    Page,
    // A download whose size is no number.
    NotFound,
};

struct Routed
{
    Route route = Route::Page;
    std::uint64_t size = 0;
};

Routed SizedRoute(Route route, std::string_view digits)
{
    std::uint64_t size = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return {Route::NotFound};
    }
    return {route, size};
}

Routed RouteOf(std::string_view target)
{
    const std::string_view path = PathOf(target);
    if (path.starts_with(DownloadPrefix)) {
        return SizedRoute(Route::Download, path.substr(DownloadPrefix.size()));
    }
    if (path.starts_with(SlowPrefix)) {
        return SizedRoute(Route::Slow, path.substr(SlowPrefix.size()));
    }
    if (path == EchoPath) {
        return {Route::Echo};
    }
    if (path == HeadersPath) {
        return {Route::Headers};
    }
    if (path == SilentPath) {
        return {Route::Silent};
    }
    if (EndsWithIgnoringAsciiCase(path, ".gif")) {
        return {Route::Gif};
    }
    if (EndsWithIgnoringAsciiCase(path, ".png")) {
        return {Route::Png};
    }
    return {Route::Page};
}

OriginRequest RecordOf(const Request& request)
{
    OriginRequest record;
    record.startLine = std::string(request.method_string()) + ' ' + std::string(request.target()) + " HTTP/" +
                       std::to_string(request.version() / 10) + '.' + std::to_string(request.version() % 10);
    for (const auto& field : request) {
        record.fields.push_back({std::string(field.name_string()), std::string(field.value())});
    }
    return record;
}

std::string FieldLines(const Request& request)
{
    std::string lines;
    for (const auto& field : request) {
        lines.append(field.name_string()).append(": ").append(field.value()).append("\n");
    }
    return lines;
}

bool WantsContinue(const Request& request)
{
    return request.version() >= Http11 && EqualIgnoringAsciiCase(request[http::field::expect], "100-continue");
}

// Whether the client sent something that is no HTTP request, as opposed to leaving.
bool IsMalformed(const ErrorCode& error)
{
    return error.category() == ErrorCode(http::error::end_of_stream).category() &&
           error != http::error::end_of_stream && error != http::error::partial_message;
}

// A whole answer, header and body at once.
struct Answer
{
    http::status status = http::status::ok;
    std::string_view contentType;
    std::string body;
};

// What a request that cannot be served gets before the connection closes; nothing for a client
// that left.
std::optional<Answer> RefusalOf(const ErrorCode& error)
{
    if (error == http::error::header_limit) {
        return Answer{http::status::request_header_fields_too_large, PlainText, "Header too large.\n"};
    }
    if (IsMalformed(error)) {
        return Answer{http::status::bad_request, PlainText, "Bad request.\n"};
    }
    return std::nullopt;
}

// The answer of every path whose body is sent whole.
Answer WholeAnswer(Route route, const Request& request)
{
    switch (route) {
    case Route::Headers:
        return {http::status::ok, PlainText, FieldLines(request)};
    case Route::Gif:
        return {http::status::ok, "image/gif", TextOf(GifImage)};
    case Route::Png:
        return {http::status::ok, "image/png", TextOf(PngImage)};
    case Route::NotFound:
        return {http::status::not_found, PlainText, "No such download.\n"};
    case Route::Download:
    case Route::Slow:
    case Route::Echo:
    case Route::Silent:
    case Route::Page:
        break;
    }
    return {http::status::ok, Html, PageFor(request[http::field::host])};
}

// Fails only where the peer has closed first, which is no matter.
void Shut(tcp::socket& socket, tcp::socket::shutdown_type what) noexcept
{
    ErrorCode ignored;
    std::ignore = socket.shutdown(what, ignored);
}

// The socket of a served connection, known to Stop while the connection lasts.
class LiveSocket
{
public:
    LiveSocket(std::set<tcp::socket*>& sockets, tcp::socket& socket) : m_sockets(sockets), m_socket(socket)
    {
        m_sockets.insert(&m_socket);
    }
    LiveSocket(const LiveSocket&) = delete;
    LiveSocket& operator=(const LiveSocket&) = delete;
    ~LiveSocket()
    {
        m_sockets.erase(&m_socket);
    }

private:
    std::set<tcp::socket*>& m_sockets;
    tcp::socket& m_socket;
};

} // namespace

std::string OriginBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    FillOriginBytes(0, bytes.data(), bytes.size());
    return bytes;
}

// Everything but the public calls runs on the serving thread, one coroutine per connection; only
// the records and the count of waiting answers are shared, under m_mutex.
class OriginServer::Impl
{
public:
    Impl() : m_acceptor(m_context), m_release(m_context, asio::steady_timer::time_point::max())
    {}
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    // Only the allocation of Stop's one small task can throw, and an origin that cannot be stopped
    // cannot be left serving either: ending the program is all there is.
    ~Impl() // NOLINT(bugprone-exception-escape)
    {
        Stop();
    }

    bool Listen(std::uint16_t port, std::string& reason)
    {
        const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
        try {
            m_acceptor.open(endpoint.protocol());
#ifndef _WIN32
            // A restarted origin may take its port back at once, with the last run's connections
            // still winding down. On Windows the option would let two servers share the port.
            m_acceptor.set_option(asio::socket_base::reuse_address(true));
#endif
            m_acceptor.bind(endpoint);
            m_acceptor.listen(asio::socket_base::max_listen_connections);
            m_port = m_acceptor.local_endpoint().port();
        } catch (const boost::system::system_error& failure) {
            const ErrorCode& error = failure.code();
            reason = endpoint.address().to_string() + ':' + std::to_string(port) + ": " +
                     (error == asio::error::address_in_use ? std::string("address in use") : error.message());
            return false;
        }
        return true;
    }

    void Run()
    {
        asio::co_spawn(m_context, Accept(), asio::detached);
        m_thread = std::thread([this] { m_context.run(); });
    }

    std::uint16_t Port() const noexcept
    {
        return m_port;
    }

    std::vector<OriginRequest> Requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

    std::size_t SlowWaiting() const
    {
        const std::lock_guard lock(m_mutex);
        return m_slowWaiting;
    }

    void ReleaseSlow()
    {
        asio::post(m_context, [this] {
            m_released = true;
            m_release.cancel();
        });
    }

    void Stop()
    {
        if (!m_thread.joinable()) {
            return;
        }
        asio::post(m_context, [this] {
            m_stopping = true;
            ErrorCode ignored;
            std::ignore = m_acceptor.close(ignored);
            m_release.cancel();
            for (tcp::socket* socket : m_sockets) {
                Shut(*socket, tcp::socket::shutdown_both);
                std::ignore = socket->close(ignored);
            }
        });
        // Every coroutine ends on its closed socket or cancelled wait, and then the context runs
        // out of work.
        m_thread.join();
    }

private:
    asio::awaitable<void> Accept()
    {
        while (!m_stopping) {
            auto [error, socket] = co_await m_acceptor.async_accept(AsTuple);
            if (!error) {
                asio::co_spawn(m_context, Serve(std::move(socket)), asio::detached);
            }
        }
    }

    asio::awaitable<void> Serve(tcp::socket socket)
    {
        // Accepted just before Stop closed the sockets that it knew.
        if (m_stopping) {
            co_return;
        }
        const LiveSocket live(m_sockets, socket);
        boost::beast::flat_buffer buffer;
        std::vector<char> piece(PieceSize);
        bool goOn = true;
        while (goOn) {
            RequestParser parser;
            parser.header_limit(HeaderLimit);
            parser.body_limit(boost::none);
            const auto [error, read] = co_await http::async_read_header(socket, buffer, parser, AsTuple);
            if (error) {
                co_await Refuse(socket, RefusalOf(error), piece);
                break;
            }
            goOn = co_await Respond(socket, buffer, parser, piece);
        }
        Shut(socket, tcp::socket::shutdown_send);
    }

    // Sends the refusal, if any, and waits for the client to go.
    asio::awaitable<void> Refuse(tcp::socket& socket, std::optional<Answer> refusal, std::vector<char>& piece)
    {
        if (!refusal) {
            co_return;
        }
        co_await Send(socket, {Http11, false, false}, std::move(*refusal));
        // Closed with the rest of the request unread, the connection would be reset, and the client
        // might lose the answer.
        Shut(socket, tcp::socket::shutdown_send);
        co_await Discard(socket, piece);
    }

    // How the answer to a request is framed.
    struct Framing
    {
        unsigned version = Http11;
        bool keepAlive = true;
        bool headOnly = false;
    };

    static Framing FramingOf(const Request& request)
    {
        return {request.version(), request.keep_alive(), request.method() == http::verb::head};
    }

    // Answers one request whose header has been read; whether the connection may carry another.
    asio::awaitable<bool> Respond(tcp::socket& socket, boost::beast::flat_buffer& buffer, RequestParser& parser,
                                  std::vector<char>& piece)
    {
        const Request& request = parser.get();
        const std::size_t index = Record(RecordOf(request));
        const Routed routed = RouteOf(request.target());
        if (routed.route == Route::Silent) {
            co_return co_await ReadUntilClosed(socket, buffer, parser, piece, index);
        }
        if (WantsContinue(request)) {
            http::response<http::empty_body> proceed{http::status::continue_, Http11};
            if (const auto [error, written] = co_await http::async_write(socket, proceed, AsTuple); error) {
                co_return false;
            }
        }
        if (routed.route == Route::Echo) {
            co_return co_await Echo(socket, buffer, parser, piece, index);
        }
        if (!co_await DrainBody(socket, buffer, parser, piece, index)) {
            co_return false;
        }
        const Framing framing = FramingOf(request);
        if (routed.route == Route::Download || routed.route == Route::Slow) {
            co_return co_await SendBytes(socket, framing, routed.size, routed.route == Route::Slow, piece);
        }
        // Named, not a temporary of the co_await: GCC 12 destroys such temporaries twice.
        Answer answer = WholeAnswer(routed.route, request);
        co_return co_await Send(socket, framing, std::move(answer));
    }

    std::size_t Record(OriginRequest record)
    {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(record));
        return m_requests.size() - 1;
    }

    // Reads the next piece of the request's body into `piece`, `got` bytes of it; false when the
    // client went away or sent nonsense.
    asio::awaitable<bool> ReadPiece(tcp::socket& socket, boost::beast::flat_buffer& buffer, RequestParser& parser,
                                    std::vector<char>& piece, std::size_t index, std::size_t& got)
    {
        auto& body = parser.get().body();
        body.data = piece.data();
        body.size = piece.size();
        const auto [error, read] = co_await http::async_read(socket, buffer, parser, AsTuple);
        if (error && error != http::error::need_buffer) {
            co_return false;
        }
        got = piece.size() - body.size;
        const std::lock_guard lock(m_mutex);
        m_requests[index].bodySize += got;
        co_return true;
    }

    asio::awaitable<bool> DrainBody(tcp::socket& socket, boost::beast::flat_buffer& buffer, RequestParser& parser,
                                    std::vector<char>& piece, std::size_t index)
    {
        while (!parser.is_done()) {
            std::size_t got = 0;
            if (!co_await ReadPiece(socket, buffer, parser, piece, index, got)) {
                co_return false;
            }
        }
        co_return true;
    }

    // The body back once it has come whole, as an origin that reads a form before it answers: the
    // proxy passes an answer on only after the request.
    asio::awaitable<bool> Echo(tcp::socket& socket, boost::beast::flat_buffer& buffer, RequestParser& parser,
                               std::vector<char>& piece, std::size_t index)
    {
        std::string body;
        while (!parser.is_done()) {
            std::size_t got = 0;
            if (!co_await ReadPiece(socket, buffer, parser, piece, index, got)) {
                co_return false;
            }
            body.append(piece.data(), got);
        }
        const Framing framing = FramingOf(parser.get());
        Answer answer{http::status::ok, OctetStream, std::move(body)};
        co_return co_await Send(socket, framing, std::move(answer));
    }

    // N bytes of OriginBytes, generated a piece at a time; a slow answer pauses after the first.
    asio::awaitable<bool> SendBytes(tcp::socket& socket, Framing framing, std::uint64_t size, bool slow,
                                    std::vector<char>& piece)
    {
        http::response<http::buffer_body> response{http::status::ok, framing.version};
        response.set(http::field::content_type, OctetStream);
        response.keep_alive(framing.keepAlive);
        response.content_length(size);
        http::response_serializer<http::buffer_body> serializer{response};
        if (const auto [error, written] = co_await http::async_write_header(socket, serializer, AsTuple); error) {
            co_return false;
        }
        if (framing.headOnly) {
            co_return response.keep_alive();
        }
        bool paused = !slow;
        for (std::uint64_t sent = 0; sent < size || !paused;) {
            const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - sent));
            FillOriginBytes(sent, piece.data(), length);
            if (!co_await SendPiece(socket, response, serializer, piece.data(), length)) {
                co_return false;
            }
            sent += length;
            if (!paused) {
                paused = true;
                if (!co_await WaitForRelease()) {
                    co_return false;
                }
            }
        }
        co_return co_await EndBody(socket, response, serializer);
    }

    static asio::awaitable<bool> SendPiece(tcp::socket& socket, http::response<http::buffer_body>& response,
                                           http::response_serializer<http::buffer_body>& serializer, char* data,
                                           std::size_t size)
    {
        if (size == 0) {
            co_return true;
        }
        response.body().data = data;
        response.body().size = size;
        response.body().more = true;
        const auto [error, written] = co_await http::async_write(socket, serializer, AsTuple);
        co_return !error || error == http::error::need_buffer;
    }

    static asio::awaitable<bool> EndBody(tcp::socket& socket, http::response<http::buffer_body>& response,
                                         http::response_serializer<http::buffer_body>& serializer)
    {
        response.body().data = nullptr;
        response.body().size = 0;
        response.body().more = false;
        const auto [error, written] = co_await http::async_write(socket, serializer, AsTuple);
        co_return !error && response.keep_alive();
    }

    static asio::awaitable<bool> Send(tcp::socket& socket, Framing framing, Answer answer)
    {
        http::response<http::string_body> response{answer.status, framing.version};
        response.set(http::field::content_type, answer.contentType);
        response.keep_alive(framing.keepAlive);
        response.body() = std::move(answer.body);
        response.prepare_payload();
        ErrorCode error;
        if (framing.headOnly) {
            http::response_serializer<http::string_body> serializer{response};
            std::tie(error, std::ignore) = co_await http::async_write_header(socket, serializer, AsTuple);
        } else {
            std::tie(error, std::ignore) = co_await http::async_write(socket, response, AsTuple);
        }
        co_return !error && response.keep_alive();
    }

    // The /slow/ answer's pause; false when the origin stops instead.
    asio::awaitable<bool> WaitForRelease()
    {
        while (!m_released && !m_stopping) {
            CountSlowWaiting(true);
            co_await m_release.async_wait(AsTuple);
            CountSlowWaiting(false);
        }
        co_return !m_stopping;
    }

    void CountSlowWaiting(bool waiting)
    {
        const std::lock_guard lock(m_mutex);
        if (waiting) {
            ++m_slowWaiting;
        } else {
            --m_slowWaiting;
        }
    }

    // /silent: takes all that the client sends and answers nothing, until one of them closes.
    asio::awaitable<bool> ReadUntilClosed(tcp::socket& socket, boost::beast::flat_buffer& buffer, RequestParser& parser,
                                          std::vector<char>& piece, std::size_t index)
    {
        if (!co_await DrainBody(socket, buffer, parser, piece, index)) {
            co_return false;
        }
        for (;;) {
            if (const auto [error, read] = co_await socket.async_read_some(asio::buffer(piece), AsTuple); error) {
                co_return false;
            }
        }
    }

    // Reads and drops what comes until the client closes or Stop does.
    asio::awaitable<void> Discard(tcp::socket& socket, std::vector<char>& piece)
    {
        for (;;) {
            if (const auto [error, read] = co_await socket.async_read_some(asio::buffer(piece), AsTuple); error) {
                co_return;
            }
        }
    }

    asio::io_context m_context;
    tcp::acceptor m_acceptor;
    // Never expires: cancelling it wakes the waiting /slow/ answers.
    asio::steady_timer m_release;
    std::uint16_t m_port = 0;
    // The serving thread's own.
    bool m_released = false;
    bool m_stopping = false;
    std::set<tcp::socket*> m_sockets;

    mutable std::mutex m_mutex;
    std::vector<OriginRequest> m_requests;
    std::size_t m_slowWaiting = 0;

    std::thread m_thread;
};

bool OriginServer::Start(std::uint16_t port, std::unique_ptr<OriginServer>& origin, std::string& reason)
{
    auto impl = std::make_unique<Impl>();
    if (!impl->Listen(port, reason)) {
        return false;
    }
    std::unique_ptr<OriginServer> started(new OriginServer(std::move(impl)));
    started->m_impl->Run();
    origin = std::move(started);
    return true;
}

OriginServer::OriginServer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl))
{}

OriginServer::~OriginServer() = default;

std::uint16_t OriginServer::Port() const noexcept
{
    return m_impl->Port();
}

std::vector<OriginRequest> OriginServer::Requests() const
{
    return m_impl->Requests();
}

std::size_t OriginServer::SlowWaiting() const
{
    return m_impl->SlowWaiting();
}

void OriginServer::ReleaseSlow()
{
    m_impl->ReleaseSlow();
}

void OriginServer::Stop()
{
    m_impl->Stop();
}

} // namespace wz::host
