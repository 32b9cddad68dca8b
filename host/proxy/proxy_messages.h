// The HTTP text of the proxy's two hops, apart from its sockets: the request targets that it takes,
// the fields that belong to one connection rather than to the message, and how a message is framed
// on the hop that it goes on. Any thread.
#pragma once

#include "host/http_common.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wz::host {

inline constexpr std::uint16_t HttpPort = 80;
inline constexpr std::uint16_t HttpsPort = 443;

// Where a request goes.
struct RequestTarget
{
    // A name, or an address; an IPv6 one without its brackets.
    std::string host;
    std::uint16_t port = HttpPort;
    // "/path?query".
    std::string originForm;
};

// The target of an absolute-form http URL ("http://host[:port][/path][?query]"); none for another
// scheme, a URL without a host and one with user information.
std::optional<RequestTarget> TargetOfHttpUrl(std::string_view url);
// The target of CONNECT's authority form ("host:port", "[::1]:port"); the port is needed.
std::optional<RequestTarget> TargetOfAuthority(std::string_view authority);

// "host", "host:8080", "[::1]:8080": without the port when it is `defaultPort`.
std::string AuthorityOf(std::string_view host, std::uint16_t port, std::uint16_t defaultPort);

// `fields` without those of one hop: Connection and the fields that it names, Keep-Alive,
// Proxy-Connection, Proxy-Authenticate, Proxy-Authorization, TE, Trailer, Upgrade, and
// Transfer-Encoding, since each hop frames the body anew.
HeaderFields EndToEndFields(const HeaderFields& fields);
// Removes every field `name`, in any ASCII case.
void RemoveFields(HeaderFields& fields, std::string_view name);
// Puts one field `name` with `value` in place of every field `name`: where the first one was, else
// at the end.
void SetField(HeaderFields& fields, std::string_view name, std::string value);
// The length that the Content-Length fields give; none without one, or for one that is no length
// or disagrees with another.
std::optional<std::uint64_t> ContentLengthOf(const HeaderFields& fields);

// How a body is delimited on a hop.
enum class Framing : std::uint8_t
{
    // The message has no body, whatever its fields say (the answer to HEAD, 204, 304).
    NoBody,
    Length,
    Chunked,
    // The end of the connection ends the body.
    UntilClose,
};

struct HopFraming
{
    Framing framing = Framing::Length;
    // For Framing::Length.
    std::uint64_t length = 0;
};

// How a header that arrives `complete` (its whole body with it, `bodySize` bytes) or not, with
// the end-to-end `fields`, goes on. A whole message takes its length; one that streams keeps the
// length that it declares, else is chunked where the receiver speaks HTTP/1.1 and runs until the
// connection closes where it does not. A request without a body in any form gets no framing field.
HopFraming RequestFraming(const HeaderFields& fields, bool complete, std::size_t bodySize, bool hadBody);
HopFraming ResponseFraming(const HeaderFields& fields, bool complete, std::size_t bodySize, bool bodiless,
                           bool receiverKnowsChunks);

// The header as it goes on the hop: `startLine`, the end-to-end `fields` without Content-Length,
// the framing's field, "Connection: close" when `closing`, each line ended with CRLF, and the
// empty line.
std::string HeaderText(std::string_view startLine, const HeaderFields& fields, const HopFraming& framing, bool closing);
// What goes before a body piece of `size` bytes in chunked framing ("1a\r\n"); it ends with
// ChunkEnd.
std::string ChunkHead(std::size_t size);
inline constexpr std::string_view ChunkEnd = "\r\n";
inline constexpr std::string_view LastChunk = "0\r\n\r\n";

// "GET /path HTTP/1.1" for the request line "GET http://host/path HTTP/1.0" that the pipeline
// delivers: the proxy speaks HTTP/1.1 to the origin, in origin form. A target that is no http URL
// gives way to `fallback`.
std::string OriginRequestLine(std::string_view startLine, std::string_view fallback);

// Whether a response with `statusCode` to `method` has a body.
bool ResponseHasBody(std::string_view method, unsigned statusCode) noexcept;

} // namespace wz::host
