// The framework's URL syntax: `ParseUrl` splits URL text into its eight parts without copying and
// `ComposeUrl` writes parts back as text, for 8-bit and 16-bit text with identical rules.
//
// Both are purely syntactic: no percent-decoding, no case folding, no check of host names or port
// digits (the host's URL normalizer does that). A parsed record points into the caller's text,
// which must outlive it; parsing allocates nothing, composing allocates only its result. A syntax
// error throws UrlSyntaxError with one of a fixed set of messages, which support staff search logs
// for; a parse that throws leaves the record partly filled. Stateless; any thread.
#pragma once

#include "oxa/string.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace oxa::network {

// what() is the message.
class UrlSyntaxError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// A part of a URL: [begin, end) in the parsed text. A part is absent when its range is empty.
template <class C>
struct UrlRange
{
    const C* begin = nullptr;
    const C* end = nullptr;

    bool Empty() const noexcept
    {
        return begin == end;
    }
    std::basic_string_view<C> View() const noexcept
    {
        return {begin, Length()};
    }
    std::size_t Length() const noexcept
    {
        return static_cast<std::size_t>(end - begin);
    }
};

// The parts of one URL. Default-constructed, every range is null and every flag 0. The flags mark
// parts that are present although empty, so that composing writes their delimiter back.
template <class C>
struct UrlComponents
{
    UrlRange<C> scheme;             // before the first ":", without it
    UrlRange<C> login;              // user name of the user information
    UrlRange<C> password;           // after the ":" of the user information
    UrlRange<C> host;               // host name, IPv4 text or bracketed IPv6 literal (brackets included)
    UrlRange<C> port;               // after the ":" that follows the host
    UrlRange<C> path;               // after the "/" that ends the authority, without that "/"
    UrlRange<C> query;              // after "?"
    UrlRange<C> fragment;           // after "#"
    std::uint8_t emptyLogin = 0;    // "@" with nothing before it
    std::uint8_t emptyPassword = 0; // the ":" of a password with nothing after it
    std::uint8_t emptyQuery = 0;    // "?" with nothing after it
    std::uint8_t emptyFragment = 0; // "#" with nothing after it

    // Every range (end, end) and every flag 0: the state a parse of the text ending at `end`
    // starts from.
    void Reset(const C* end) noexcept
    {
        *this = UrlComponents();
        for (UrlRange<C>* range : {&scheme, &login, &password, &host, &port, &path, &query, &fragment}) {
            range->begin = end;
            range->end = end;
        }
    }
};

// Fills `url` with the parts of `text`. "URL:" in front of a URL is dropped; "mailto:" is followed
// by a path, never an authority. Of several user information parts ("a@b@host") the last counts.
void ParseUrl(std::string_view text, UrlComponents<char>& url);
void ParseUrl(std::u16string_view text, UrlComponents<char16_t>& url);
template <class C>
void ParseUrl(const types::basic_string_t<C>& text, UrlComponents<C>& url)
{
    ParseUrl(text.view(), url);
}

// The text of `url`; an inconsistent record throws. A path part that is empty on its own is not
// written, so a lone "/" after the host is dropped.
string8_t ComposeUrl(const UrlComponents<char>& url);
string16_t ComposeUrl(const UrlComponents<char16_t>& url);

// `url` with only scheme, host, path and query: no user information, port or fragment.
string8_t TrimUrl(const string8_t& url);

namespace detail {

// Whether `url` has an authority (a host); an incomplete one throws.
bool CheckAuthority(const UrlComponents<char>& url);
bool CheckAuthority(const UrlComponents<char16_t>& url);

// Whether a part is present: not empty, or marked present by its flag. A flag set on a part that
// is not empty throws `message`.
bool CheckEmptyFlag(const UrlRange<char>& range, std::uint8_t flag, const char* message);
bool CheckEmptyFlag(const UrlRange<char16_t>& range, std::uint8_t flag, const char* message);

} // namespace detail

} // namespace oxa::network
