#include "host/proxy/proxy_messages.h"

#include "host/ascii.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

namespace wz::host {

namespace {

constexpr std::string_view HttpScheme = "http://";
constexpr std::string_view ContentLength = "Content-Length";
constexpr std::string_view TransferEncoding = "Transfer-Encoding";
constexpr std::string_view ConnectionField = "Connection";
constexpr std::string_view OriginVersion = "HTTP/1.1";
constexpr int Hexadecimal = 16;

// RFC 9110's hop-by-hop fields, with the one that older clients send for Connection.
constexpr std::array<std::string_view, 9> HopFields = {
    "Connection", "Keep-Alive", "Proxy-Connection", "Proxy-Authenticate", "Proxy-Authorization",
    "TE",         "Trailer",    "Upgrade",          "Transfer-Encoding",
};

constexpr unsigned NoContent = 204;
constexpr unsigned NotModified = 304;
constexpr unsigned FirstFinalStatus = 200;

std::string_view Trimmed(std::string_view text) noexcept
{
    const auto blank = [](char character) { return character == ' ' || character == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::uint16_t> PortOf(std::string_view digits) noexcept
{
    std::uint32_t port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port == 0 ||
        port > std::numeric_limits<std::uint16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(port);
}

// "host", "host:port", "[v6]", "[v6]:port"; the port is left as it was when the authority has none.
bool ReadAuthority(std::string_view authority, RequestTarget& target)
{
    std::string_view host = authority;
    std::optional<std::string_view> port;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return false;
            }
            port = rest.substr(1);
        }
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // A name or an IPv4 address has no colon; user information has no place in a request target.
    if (host.empty() || (!authority.starts_with('[') && host.find(':') != std::string_view::npos) ||
        host.find_first_of("@ \t/\\?#") != std::string_view::npos) {
        return false;
    }
    if (port) {
        const std::optional<std::uint16_t> number = PortOf(*port);
        if (!number) {
            return false;
        }
        target.port = *number;
    }
    target.host = host;
    return true;
}

std::vector<std::string> ConnectionTokens(const HeaderFields& fields)
{
    std::vector<std::string> tokens;
    for (const HeaderField& field : fields) {
        if (!EqualIgnoringAsciiCase(field.name, ConnectionField)) {
            continue;
        }
        std::string_view list = field.value;
        while (!list.empty()) {
            const std::size_t comma = list.find(',');
            const std::string_view token = Trimmed(list.substr(0, comma));
            if (!token.empty()) {
                tokens.emplace_back(token);
            }
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        }
    }
    return tokens;
}

bool NamedIn(std::string_view name, const auto& names)
{
    return std::any_of(names.begin(), names.end(),
                       [name](const auto& listed) { return EqualIgnoringAsciiCase(name, listed); });
}

void AppendLine(std::string& text, std::string_view line)
{
    text.append(line).append("\r\n");
}

} // namespace

std::optional<RequestTarget> TargetOfHttpUrl(std::string_view url)
{
    if (url.size() < HttpScheme.size() || !EqualIgnoringAsciiCase(url.substr(0, HttpScheme.size()), HttpScheme)) {
        return std::nullopt;
    }
    url.remove_prefix(HttpScheme.size());
    const std::size_t authorityEnd = url.find_first_of("/?#");
    RequestTarget target;
    if (!ReadAuthority(url.substr(0, authorityEnd), target)) {
        return std::nullopt;
    }
    std::string_view rest = authorityEnd == std::string_view::npos ? std::string_view() : url.substr(authorityEnd);
    // The fragment is the client's own.
    rest = rest.substr(0, rest.find('#'));
    if (!rest.starts_with('/')) {
        target.originForm = '/';
    }
    target.originForm.append(rest);
    return target;
}

std::optional<RequestTarget> TargetOfAuthority(std::string_view authority)
{
    RequestTarget target;
    target.port = 0;
    if (!ReadAuthority(authority, target) || target.port == 0) {
        return std::nullopt;
    }
    return target;
}

std::string AuthorityOf(std::string_view host, std::uint16_t port, std::uint16_t defaultPort)
{
    const bool bracketed = host.find(':') != std::string_view::npos;
    std::string authority;
    if (bracketed) {
        authority += '[';
    }
    authority.append(host);
    if (bracketed) {
        authority += ']';
    }
    if (port != defaultPort) {
        authority.append(":").append(std::to_string(port));
    }
    return authority;
}

HeaderFields EndToEndFields(const HeaderFields& fields)
{
    const std::vector<std::string> named = ConnectionTokens(fields);
    HeaderFields kept;
    std::copy_if(fields.begin(), fields.end(), std::back_inserter(kept), [&](const HeaderField& field) {
        return !NamedIn(field.name, HopFields) && !NamedIn(field.name, named);
    });
    return kept;
}

void RemoveFields(HeaderFields& fields, std::string_view name)
{
    std::erase_if(fields, [name](const HeaderField& field) { return EqualIgnoringAsciiCase(field.name, name); });
}

void SetField(HeaderFields& fields, std::string_view name, std::string value)
{
    HeaderFields set;
    set.reserve(fields.size() + 1);
    bool placed = false;
    for (HeaderField& field : fields) {
        if (!EqualIgnoringAsciiCase(field.name, name)) {
            set.push_back(std::move(field));
        } else if (!placed) {
            set.push_back({std::move(field.name), value});
            placed = true;
        }
    }
    if (!placed) {
        set.push_back({std::string(name), std::move(value)});
    }
    fields = std::move(set);
}

std::optional<std::uint64_t> ContentLengthOf(const HeaderFields& fields)
{
    std::optional<std::uint64_t> length;
    for (const HeaderField& field : fields) {
        if (!EqualIgnoringAsciiCase(field.name, ContentLength)) {
            continue;
        }
        const std::string_view digits = Trimmed(field.value);
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
            (length && *length != value)) {
            return std::nullopt;
        }
        length = value;
    }
    return length;
}

HopFraming RequestFraming(const HeaderFields& fields, bool complete, std::size_t bodySize, bool hadBody)
{
    if (complete) {
        return bodySize == 0 && !hadBody ? HopFraming{Framing::NoBody, 0} : HopFraming{Framing::Length, bodySize};
    }
    if (const auto length = ContentLengthOf(fields)) {
        return {Framing::Length, *length};
    }
    return {Framing::Chunked, 0};
}

HopFraming ResponseFraming(const HeaderFields& fields, bool complete, std::size_t bodySize, bool bodiless,
                           bool receiverKnowsChunks)
{
    if (bodiless) {
        return {Framing::NoBody, 0};
    }
    if (complete) {
        return {Framing::Length, bodySize};
    }
    if (const auto length = ContentLengthOf(fields)) {
        return {Framing::Length, *length};
    }
    return {receiverKnowsChunks ? Framing::Chunked : Framing::UntilClose, 0};
}

std::string HeaderText(std::string_view startLine, const HeaderFields& fields, const HopFraming& framing, bool closing)
{
    std::string text;
    AppendLine(text, startLine);
    for (const HeaderField& field : fields) {
        // A bodiless answer keeps the length of the body that it stands for (HEAD).
        const bool framingField =
            EqualIgnoringAsciiCase(field.name, TransferEncoding) ||
            EqualIgnoringAsciiCase(field.name, ConnectionField) ||
            (framing.framing != Framing::NoBody && EqualIgnoringAsciiCase(field.name, ContentLength));
        if (!framingField) {
            AppendLine(text, field.name + ": " + field.value);
        }
    }
    if (framing.framing == Framing::Length) {
        AppendLine(text, std::string(ContentLength) + ": " + std::to_string(framing.length));
    } else if (framing.framing == Framing::Chunked) {
        AppendLine(text, std::string(TransferEncoding) + ": chunked");
    }
    if (closing) {
        AppendLine(text, std::string(ConnectionField) + ": close");
    }
    AppendLine(text, {});
    return text;
}

std::string ChunkHead(std::size_t size)
{
    std::array<char, 2 * sizeof(std::size_t)> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), size, Hexadecimal);
    std::string head(digits.data(), end);
    head.append(ChunkEnd);
    return head;
}

std::string OriginRequestLine(std::string_view startLine, std::string_view fallback)
{
    const std::size_t methodEnd = startLine.find(' ');
    const std::size_t targetEnd = startLine.rfind(' ');
    const std::string_view method = startLine.substr(0, methodEnd);
    std::string target(fallback);
    if (methodEnd != std::string_view::npos && targetEnd > methodEnd) {
        const std::string_view given = startLine.substr(methodEnd + 1, targetEnd - methodEnd - 1);
        if (given.starts_with('/')) {
            target = given;
        } else if (const auto parsed = TargetOfHttpUrl(given)) {
            target = parsed->originForm;
        }
    }
    return std::string(method) + ' ' + target + ' ' + std::string(OriginVersion);
}

bool ResponseHasBody(std::string_view method, unsigned statusCode) noexcept
{
    return !EqualIgnoringAsciiCase(method, "HEAD") && statusCode >= FirstFinalStatus && statusCode != NoContent &&
           statusCode != NotModified;
}

} // namespace wz::host
