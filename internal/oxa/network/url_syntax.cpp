#include "internal/oxa/network/url_syntax.h"

#include <algorithm>
#include <type_traits>

namespace oxa::network {
namespace {

constexpr const char* NoAuthorityOrPath = "No authority information or path present after URL scheme";
constexpr const char* PasswordWithoutUser = "URL string can not contain password without a user name";
constexpr const char* UnclosedIpv6 = "Host name is specified the IPv6 address, which is not closed by ']'";
constexpr const char* ColonWithoutPort =
    "If URL without scheme contains a colon after host it must contain a port after colon";
constexpr const char* PortWithoutHost = "URL string can not contain port without a host name or address";
constexpr const char* ParsedUserWithoutHost =
    "URL string con not contain user information without a host name or address";
constexpr const char* ComposedUserWithoutHost = "URL string can not contain user information without host information";
constexpr const char* NeitherAuthorityNorPath =
    "URL scheme must be followed by authority or path, witch are both absent";
constexpr const char* InconsistentLogin =
    "URL login information is not consistent, empty login flag is set with non-empty login";
constexpr const char* InconsistentPassword =
    "URL password information is not consistent, empty password flag is set with non-empty password";
constexpr const char* InconsistentQuery =
    "URL query information is not consistent, empty query flag is set with non-empty query";
constexpr const char* InconsistentFragment =
    "URL fragment information is not consistent, empty fragment flag is set with non-empty fragment";

constexpr std::string_view UrlPrefix = "url:";
constexpr std::string_view MailtoScheme = "mailto";
constexpr std::string_view MailtoPrefix = "mailto:";
constexpr std::string_view FileScheme = "file";
// What separates a lower-case ASCII letter from its upper-case form.
constexpr int CaseDistance = 'a' - 'A';

template <class C>
constexpr C Unit(char character) noexcept
{
    return static_cast<C>(character);
}

template <class C>
bool IsDelimiter(C unit) noexcept
{
    return unit == Unit<C>(':') || unit == Unit<C>('?') || unit == Unit<C>('/') || unit == Unit<C>('@') ||
           unit == Unit<C>('#');
}

template <class C>
bool EndsAuthority(C unit) noexcept
{
    return unit == Unit<C>('/') || unit == Unit<C>('?') || unit == Unit<C>('#');
}

template <class C>
bool EndsPath(C unit) noexcept
{
    return unit == Unit<C>('?') || unit == Unit<C>('#');
}

template <class C>
bool IsDigit(C unit) noexcept
{
    return unit >= Unit<C>('0') && unit <= Unit<C>('9');
}

template <class C>
bool IsLetter(C unit) noexcept
{
    return (unit >= Unit<C>('a') && unit <= Unit<C>('z')) || (unit >= Unit<C>('A') && unit <= Unit<C>('Z'));
}

// A letter, then letters, digits, "+", "-" and ".".
template <class C>
bool IsValidScheme(const C* begin, const C* end) noexcept
{
    if (begin == end || !IsLetter(*begin)) {
        return false;
    }
    return std::all_of(begin + 1, end, [](C unit) {
        return IsLetter(unit) || IsDigit(unit) || unit == Unit<C>('+') || unit == Unit<C>('-') || unit == Unit<C>('.');
    });
}

// The text starts with `pattern`, each unit equal to the pattern's or to the pattern's minus the
// case distance, so that upper-case letters match.
template <class C>
bool StartsLike(const C* begin, const C* end, std::string_view pattern) noexcept
{
    if (static_cast<std::size_t>(end - begin) < pattern.size()) {
        return false;
    }
    return std::equal(pattern.begin(), pattern.end(), begin, [](char expected, C unit) {
        const auto value = static_cast<int>(static_cast<std::make_unsigned_t<C>>(unit));
        return value == expected || value == expected - CaseDistance;
    });
}

template <class C>
bool SchemeIs(const UrlRange<C>& scheme, std::string_view name) noexcept
{
    return scheme.Length() == name.size() && StartsLike(scheme.begin, scheme.end, name);
}

template <class C>
C FoldCase(C unit) noexcept
{
    return unit >= Unit<C>('A') && unit <= Unit<C>('Z') ? static_cast<C>(unit + CaseDistance) : unit;
}

// "URL:", the letters in either case.
template <class C>
bool HasUrlPrefix(const C* begin, const C* end) noexcept
{
    if (static_cast<std::size_t>(end - begin) < UrlPrefix.size()) {
        return false;
    }
    return std::equal(UrlPrefix.begin(), UrlPrefix.end(), begin,
                      [](char expected, C unit) { return FoldCase(unit) == Unit<C>(expected); });
}

template <class C>
void ParsePathQueryFragment(const C* begin, const C* end, UrlComponents<C>& url)
{
    const C* pathEnd = std::find_if(begin, end, EndsPath<C>);
    url.path = {begin, pathEnd};
    const C* hash = std::find(pathEnd, end, Unit<C>('#'));
    if (pathEnd != end && *pathEnd == Unit<C>('?')) {
        url.query = {pathEnd + 1, hash};
        url.emptyQuery = url.query.Empty() ? 1 : 0;
    }
    if (hash != end) {
        url.fragment = {hash + 1, end};
        url.emptyFragment = url.fragment.Empty() ? 1 : 0;
    }
}

// One user information part, [begin, end) before an "@". A later part replaces an earlier one,
// flags included, so that the record always describes the part it holds.
template <class C>
void ParseUserInformation(const C* begin, const C* end, UrlComponents<C>& url)
{
    const C* colon = std::find(begin, end, Unit<C>(':'));
    url.login = {begin, colon};
    url.password = colon == end ? UrlRange<C>{end, end} : UrlRange<C>{colon + 1, end};
    url.emptyLogin = url.login.Empty() ? 1 : 0;
    url.emptyPassword = colon != end && url.password.Empty() ? 1 : 0;
    if (url.login.Empty() && !url.password.Empty()) {
        throw UrlSyntaxError(PasswordWithoutUser);
    }
}

template <class C>
void ParseAuthority(const C* begin, const C* end, UrlComponents<C>& url)
{
    if (begin == end) {
        throw UrlSyntaxError(NoAuthorityOrPath);
    }
    const C* authorityEnd = std::find_if(begin, end, EndsAuthority<C>);
    const C* hostBegin = begin;
    for (const C* at = std::find(hostBegin, authorityEnd, Unit<C>('@')); at != authorityEnd;
         at = std::find(hostBegin, authorityEnd, Unit<C>('@'))) {
        ParseUserInformation(hostBegin, at, url);
        hostBegin = at + 1;
    }

    const C* hostEnd = nullptr;
    const C* portColon = nullptr;
    if (hostBegin != authorityEnd && *hostBegin == Unit<C>('[')) {
        const C* close = std::find(hostBegin, authorityEnd, Unit<C>(']'));
        if (close == authorityEnd) {
            throw UrlSyntaxError(UnclosedIpv6);
        }
        hostEnd = close + 1;
        // Whatever stands between the "]" and a ":" is no part of the URL.
        portColon = std::find(hostEnd, authorityEnd, Unit<C>(':'));
    } else {
        hostEnd = std::find(hostBegin, authorityEnd, Unit<C>(':'));
        portColon = hostEnd;
    }
    url.host = {hostBegin, hostEnd};
    if (portColon != authorityEnd) {
        url.port = {portColon + 1, authorityEnd};
        if (url.port.Empty() && url.scheme.Empty()) {
            throw UrlSyntaxError(ColonWithoutPort);
        }
    }
    if (url.host.Empty() && !url.port.Empty()) {
        throw UrlSyntaxError(PortWithoutHost);
    }
    if (url.host.Empty() && !url.login.Empty()) {
        throw UrlSyntaxError(ParsedUserWithoutHost);
    }
    const bool endsAtSlash = authorityEnd != end && *authorityEnd == Unit<C>('/');
    ParsePathQueryFragment(endsAtSlash ? authorityEnd + 1 : authorityEnd, end, url);
}

template <class C>
void Parse(const C* begin, const C* end, UrlComponents<C>& url)
{
    url.Reset(end);
    if (begin == end) {
        return;
    }
    if (HasUrlPrefix(begin, end)) {
        begin += UrlPrefix.size();
        if (begin == end) {
            return;
        }
    }
    if (StartsLike(begin, end, MailtoPrefix)) {
        url.scheme = {begin, begin + MailtoScheme.size()};
        ParsePathQueryFragment(begin + MailtoPrefix.size(), end, url);
        return;
    }

    const C* colon = std::find_if(begin, end, IsDelimiter<C>);
    if (colon == end || *colon != Unit<C>(':')) {
        ParseAuthority(begin, end, url);
        return;
    }
    const C* afterColon = colon + 1;
    if (end - afterColon >= 2 && afterColon[0] == Unit<C>('/') && afterColon[1] == Unit<C>('/')) {
        // No check of the scheme's characters: whatever stands before "://" is the scheme.
        url.scheme = {begin, colon};
        ParseAuthority(afterColon + 2, end, url);
        return;
    }
    const C* next = std::find_if(afterColon, end, IsDelimiter<C>);
    const bool hostAndPort = (next == end || *next == Unit<C>('/')) && std::all_of(afterColon, next, IsDigit<C>);
    const bool userInformation = next != end && *next == Unit<C>('@');
    if (hostAndPort || userInformation || !IsValidScheme(begin, colon)) {
        ParseAuthority(begin, end, url);
        return;
    }
    // A URN-like form: the scheme and a path, without an authority.
    url.scheme = {begin, colon};
    ParsePathQueryFragment(afterColon, end, url);
}

template <class C>
void Append(types::basic_string_t<C>& text, const UrlRange<C>& range)
{
    text.append(range.View());
}

template <class C>
bool HasAuthority(const UrlComponents<C>& url)
{
    if (url.login.Empty() && !url.password.Empty()) {
        throw UrlSyntaxError(PasswordWithoutUser);
    }
    if (url.host.Empty() && !url.port.Empty()) {
        throw UrlSyntaxError(PortWithoutHost);
    }
    if (!url.host.Empty()) {
        return true;
    }
    if (!url.login.Empty()) {
        throw UrlSyntaxError(ComposedUserWithoutHost);
    }
    return false;
}

template <class C>
bool IsPresent(const UrlRange<C>& range, std::uint8_t flag, const char* message)
{
    if (!range.Empty() && flag != 0) {
        throw UrlSyntaxError(message);
    }
    return !range.Empty() || flag != 0;
}

template <class C>
void AppendText(types::basic_string_t<C>& text, std::string_view ascii)
{
    for (const char character : ascii) {
        text += Unit<C>(character);
    }
}

// "//" after a scheme, the user information, the host (bracketed when it is an IPv6 literal
// without its brackets) and the port.
template <class C>
void AppendAuthority(const UrlComponents<C>& url, types::basic_string_t<C>& text)
{
    if (!url.scheme.Empty()) {
        AppendText(text, "//");
    }
    if (IsPresent(url.login, url.emptyLogin, InconsistentLogin)) {
        if (!url.login.Empty()) {
            Append(text, url.login);
            if (IsPresent(url.password, url.emptyPassword, InconsistentPassword)) {
                text += Unit<C>(':');
                Append(text, url.password);
            }
        }
        text += Unit<C>('@');
    }
    const auto host = url.host.View();
    const bool bracket = host.find(Unit<C>(':')) != host.npos && host.front() != Unit<C>('[');
    if (bracket) {
        text += Unit<C>('[');
    }
    Append(text, url.host);
    if (bracket) {
        text += Unit<C>(']');
    }
    if (!url.port.Empty()) {
        text += Unit<C>(':');
        Append(text, url.port);
    }
}

template <class C>
types::basic_string_t<C> Compose(const UrlComponents<C>& url)
{
    types::basic_string_t<C> text;
    if (!url.scheme.Empty()) {
        Append(text, url.scheme);
        text += Unit<C>(':');
    }
    const bool hasPath = !url.path.Empty() || IsPresent(url.query, url.emptyQuery, InconsistentQuery) ||
                         IsPresent(url.fragment, url.emptyFragment, InconsistentFragment);
    if (HasAuthority(url)) {
        AppendAuthority(url, text);
    } else {
        if (!hasPath) {
            throw UrlSyntaxError(NeitherAuthorityNorPath);
        }
        if (SchemeIs(url.scheme, FileScheme)) {
            AppendText(text, "//");
        }
    }
    if (!hasPath) {
        return text;
    }
    if (!SchemeIs(url.scheme, MailtoScheme)) {
        text += Unit<C>('/');
    }
    Append(text, url.path);
    if (IsPresent(url.query, url.emptyQuery, InconsistentQuery)) {
        text += Unit<C>('?');
        Append(text, url.query);
    }
    if (IsPresent(url.fragment, url.emptyFragment, InconsistentFragment)) {
        text += Unit<C>('#');
        Append(text, url.fragment);
    }
    return text;
}

} // namespace

void ParseUrl(std::string_view text, UrlComponents<char>& url)
{
    Parse(text.data(), text.data() + text.size(), url);
}

void ParseUrl(std::u16string_view text, UrlComponents<char16_t>& url)
{
    Parse(text.data(), text.data() + text.size(), url);
}

string8_t ComposeUrl(const UrlComponents<char>& url)
{
    return Compose(url);
}

string16_t ComposeUrl(const UrlComponents<char16_t>& url)
{
    return Compose(url);
}

string8_t TrimUrl(const string8_t& url)
{
    UrlComponents<char> parsed;
    ParseUrl(url, parsed);
    UrlComponents<char> trimmed;
    trimmed.scheme = parsed.scheme;
    trimmed.host = parsed.host;
    trimmed.path = parsed.path;
    trimmed.query = parsed.query;
    return ComposeUrl(trimmed);
}

namespace detail {

bool CheckAuthority(const UrlComponents<char>& url)
{
    return HasAuthority(url);
}

bool CheckAuthority(const UrlComponents<char16_t>& url)
{
    return HasAuthority(url);
}

bool CheckEmptyFlag(const UrlRange<char>& range, std::uint8_t flag, const char* message)
{
    return IsPresent(range, flag, message);
}

bool CheckEmptyFlag(const UrlRange<char16_t>& range, std::uint8_t flag, const char* message)
{
    return IsPresent(range, flag, message);
}

} // namespace detail

} // namespace oxa::network
