#include "internal/oxa/network/url_syntax.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using oxa::network::ComposeUrl;
using oxa::network::ParseUrl;
using oxa::network::UrlComponents;
using oxa::network::UrlRange;
using oxa::network::UrlSyntaxError;

// The parts of a URL as texts, for comparing records of either width. The table rows leave
// parts out, and GCC 12 warns of that unless each member has an initializer.
// NOLINTBEGIN(readability-redundant-member-init)
struct Parts
{
    std::string scheme{};
    std::string login{};
    std::string password{};
    std::string host{};
    std::string port{};
    std::string path{};
    std::string query{};
    std::string fragment{};
    std::uint8_t emptyLogin = 0;
    std::uint8_t emptyPassword = 0;
    std::uint8_t emptyQuery = 0;
    std::uint8_t emptyFragment = 0;

    bool operator==(const Parts&) const = default;
};
// NOLINTEND(readability-redundant-member-init)

void PrintTo(const Parts& parts, std::ostream* out)
{
    *out << "{scheme '" << parts.scheme << "' login '" << parts.login << "' password '" << parts.password << "' host '"
         << parts.host << "' port '" << parts.port << "' path '" << parts.path << "' query '" << parts.query
         << "' fragment '" << parts.fragment << "' flags " << int{parts.emptyLogin} << int{parts.emptyPassword}
         << int{parts.emptyQuery} << int{parts.emptyFragment} << "}";
}

std::u16string Widen(std::string_view text)
{
    std::u16string wide;
    for (const char character : text) {
        wide.push_back(static_cast<unsigned char>(character));
    }
    return wide;
}

// The test texts are ASCII, so a unit stands for a byte; a wider one shows as '?'.
template <class C>
std::string Narrow(const UrlRange<C>& range)
{
    std::string text;
    for (const C unit : range.View()) {
        const auto value = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<C>>(unit));
        text.push_back(value <= 0x7F ? static_cast<char>(value) : '?');
    }
    return text;
}

template <class C>
Parts PartsOf(const UrlComponents<C>& url)
{
    return {Narrow(url.scheme), Narrow(url.login), Narrow(url.password), Narrow(url.host),
            Narrow(url.port),   Narrow(url.path),  Narrow(url.query),    Narrow(url.fragment),
            url.emptyLogin,     url.emptyPassword, url.emptyQuery,       url.emptyFragment};
}

template <class C>
bool EveryRangeWithin(const UrlComponents<C>& url, std::basic_string_view<C> text)
{
    for (const auto* range :
         {&url.scheme, &url.login, &url.password, &url.host, &url.port, &url.path, &url.query, &url.fragment}) {
        if (range->begin < text.data() || range->end < range->begin || range->end > text.data() + text.size()) {
            return false;
        }
    }
    return true;
}

// Holds the texts of a record built by hand, in either width.
template <class C>
class Record
{
public:
    explicit Record(const Parts& parts)
    {
        const std::string* texts[] = {&parts.scheme, &parts.host, &parts.login, &parts.password,
                                      &parts.port,   &parts.path, &parts.query, &parts.fragment};
        for (std::size_t index = 0; index < std::size(texts); ++index) {
            if constexpr (sizeof(C) == 1) {
                m_texts[index] = *texts[index];
            } else {
                m_texts[index] = Widen(*texts[index]);
            }
        }
        UrlRange<C>* ranges[] = {&m_url.scheme, &m_url.host, &m_url.login, &m_url.password,
                                 &m_url.port,   &m_url.path, &m_url.query, &m_url.fragment};
        for (std::size_t index = 0; index < std::size(ranges); ++index) {
            *ranges[index] = {m_texts[index].data(), m_texts[index].data() + m_texts[index].size()};
        }
        m_url.emptyLogin = parts.emptyLogin;
        m_url.emptyPassword = parts.emptyPassword;
        m_url.emptyQuery = parts.emptyQuery;
        m_url.emptyFragment = parts.emptyFragment;
    }

    const UrlComponents<C>& Url() const
    {
        return m_url;
    }

private:
    std::basic_string<C> m_texts[8];
    UrlComponents<C> m_url;
};

std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const UrlSyntaxError& error) {
        return error.what();
    }
    return "(no error)";
}

// Composing: the composed text, or the message when it fails.
template <class C>
std::string ComposedOrMessage(const UrlComponents<C>& url)
{
    std::string composed;
    const auto message = MessageOf([&] {
        for (const C unit : ComposeUrl(url)) {
            composed.push_back(static_cast<char>(unit));
        }
    });
    return message == "(no error)" ? composed : message;
}

struct ParseCase
{
    std::string_view text;
    Parts parts;
    // The text that composing the parts gives, or the message composing throws.
    std::string_view composed;
};

void PrintTo(const ParseCase& parseCase, std::ostream* out)
{
    *out << "'" << parseCase.text << "'";
}

class UrlParsing : public testing::TestWithParam<ParseCase>
{};

TEST_P(UrlParsing, SplitsAndComposesInBothWidthsAsTheTableSays)
{
    const auto& [text, parts, composed] = GetParam();
    UrlComponents<char> url;
    ParseUrl(text, url);
    EXPECT_EQ(PartsOf(url), parts);
    EXPECT_TRUE(EveryRangeWithin(url, text));
    EXPECT_EQ(ComposedOrMessage(url), composed);

    const auto wideText = Widen(text);
    UrlComponents<char16_t> wideUrl;
    ParseUrl(std::u16string_view(wideText), wideUrl);
    EXPECT_EQ(PartsOf(wideUrl), parts);
    EXPECT_TRUE(EveryRangeWithin(wideUrl, std::u16string_view(wideText)));
    EXPECT_EQ(ComposedOrMessage(wideUrl), composed);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, UrlParsing,
    testing::Values(
        ParseCase{"http://user:pw@www.example.org:8080/a/b?q=1#frag",
                  {.scheme = "http",
                   .login = "user",
                   .password = "pw",
                   .host = "www.example.org",
                   .port = "8080",
                   .path = "a/b",
                   .query = "q=1",
                   .fragment = "frag"},
                  "http://user:pw@www.example.org:8080/a/b?q=1#frag"},
        // A lone "/" after the host is dropped; with "?" after it, it stays.
        ParseCase{"http://www.example.org/", {.scheme = "http", .host = "www.example.org"}, "http://www.example.org"},
        ParseCase{"http://www.example.org/?",
                  {.scheme = "http", .host = "www.example.org", .emptyQuery = 1},
                  "http://www.example.org/?"},
        ParseCase{"http://www.example.org/#",
                  {.scheme = "http", .host = "www.example.org", .emptyFragment = 1},
                  "http://www.example.org/#"},
        ParseCase{"http://www.example.org?q",
                  {.scheme = "http", .host = "www.example.org", .query = "q"},
                  "http://www.example.org/?q"},
        ParseCase{"http://www.example.org/a?b#c?d",
                  {.scheme = "http", .host = "www.example.org", .path = "a", .query = "b", .fragment = "c?d"},
                  "http://www.example.org/a?b#c?d"},
        ParseCase{"http://www.example.org/a#b?c",
                  {.scheme = "http", .host = "www.example.org", .path = "a", .fragment = "b?c"},
                  "http://www.example.org/a#b?c"},
        // Without a scheme.
        ParseCase{"www.example.org/a/b", {.host = "www.example.org", .path = "a/b"}, "www.example.org/a/b"},
        ParseCase{"www.example.org:8080", {.host = "www.example.org", .port = "8080"}, "www.example.org:8080"},
        ParseCase{"www.example.org:8080/a/b",
                  {.host = "www.example.org", .port = "8080", .path = "a/b"},
                  "www.example.org:8080/a/b"},
        ParseCase{"user:pw@www.example.org",
                  {.login = "user", .password = "pw", .host = "www.example.org"},
                  "user:pw@www.example.org"},
        ParseCase{"/a/b", {.path = "a/b"}, "/a/b"},
        // URN-like forms: a scheme and a path, and composing puts "/" after the scheme's ":".
        ParseCase{"urn:isbn:0451450523", {.scheme = "urn", .path = "isbn:0451450523"}, "urn:/isbn:0451450523"},
        ParseCase{"news:word", {.scheme = "news", .path = "word"}, "news:/word"},
        ParseCase{
            "mailto:user@example.org", {.scheme = "mailto", .path = "user@example.org"}, "mailto:user@example.org"},
        ParseCase{"MAILTO:User@Example.org?subject=hi",
                  {.scheme = "MAILTO", .path = "User@Example.org", .query = "subject=hi"},
                  "MAILTO:User@Example.org?subject=hi"},
        ParseCase{"URL:http://www.example.org/a",
                  {.scheme = "http", .host = "www.example.org", .path = "a"},
                  "http://www.example.org/a"},
        ParseCase{"uRl:www.example.org", {.host = "www.example.org"}, "www.example.org"},
        ParseCase{"URL:", {}, "URL scheme must be followed by authority or path, witch are both absent"},
        ParseCase{"", {}, "URL scheme must be followed by authority or path, witch are both absent"},
        // IPv6 literals keep their brackets; text after the "]" other than ":" is dropped.
        ParseCase{"http://[2001:db8::1]:8080/a/b",
                  {.scheme = "http", .host = "[2001:db8::1]", .port = "8080", .path = "a/b"},
                  "http://[2001:db8::1]:8080/a/b"},
        ParseCase{"[::1]:8080", {.host = "[::1]", .port = "8080"}, "[::1]:8080"},
        ParseCase{"http://[::1]zz/a", {.scheme = "http", .host = "[::1]", .path = "a"}, "http://[::1]/a"},
        ParseCase{"http://[::1]zz:81", {.scheme = "http", .host = "[::1]", .port = "81"}, "http://[::1]:81"},
        // An empty port after a scheme is dropped.
        ParseCase{"http://www.example.org:", {.scheme = "http", .host = "www.example.org"}, "http://www.example.org"},
        // User information.
        ParseCase{"@www.example.org", {.host = "www.example.org", .emptyLogin = 1}, "@www.example.org"},
        ParseCase{"http://user:@www.example.org",
                  {.scheme = "http", .login = "user", .host = "www.example.org", .emptyPassword = 1},
                  "http://user:@www.example.org"},
        ParseCase{
            "first@second@www.example.org", {.login = "second", .host = "www.example.org"}, "second@www.example.org"},
        ParseCase{"@second@www.example.org", {.login = "second", .host = "www.example.org"}, "second@www.example.org"},
        ParseCase{"http://a:b@@www.example.org/",
                  {.scheme = "http", .host = "www.example.org", .emptyLogin = 1},
                  "http://@www.example.org"},
        // Whatever stands before "://" is the scheme; "file" without a host keeps its "//".
        ParseCase{"1 2://www.example.org", {.scheme = "1 2", .host = "www.example.org"}, "1 2://www.example.org"},
        ParseCase{"file:///etc/hosts", {.scheme = "file", .path = "etc/hosts"}, "file:///etc/hosts"},
        ParseCase{"http:///a", {.scheme = "http", .path = "a"}, "http:/a"}));

struct ErrorCase
{
    std::string_view text;
    std::string_view message;
};

void PrintTo(const ErrorCase& errorCase, std::ostream* out)
{
    *out << "'" << errorCase.text << "'";
}

class UrlParsingErrors : public testing::TestWithParam<ErrorCase>
{};

TEST_P(UrlParsingErrors, ThrowTheirMessageInBothWidths)
{
    const auto& [text, message] = GetParam();
    UrlComponents<char> url;
    EXPECT_EQ(MessageOf([&] { ParseUrl(text, url); }), message);
    const auto wideText = Widen(text);
    UrlComponents<char16_t> wideUrl;
    EXPECT_EQ(MessageOf([&] { ParseUrl(std::u16string_view(wideText), wideUrl); }), message);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, UrlParsingErrors,
    testing::Values(
        ErrorCase{"http://", "No authority information or path present after URL scheme"},
        ErrorCase{"URL:http://", "No authority information or path present after URL scheme"},
        ErrorCase{"www.example.org:", "If URL without scheme contains a colon after host it must contain a port "
                                      "after colon"},
        // A valid scheme followed by a single "/" is no scheme: the text is a host with a colon.
        ErrorCase{"http:/a/b", "If URL without scheme contains a colon after host it must contain a port after colon"},
        ErrorCase{"[::1]:", "If URL without scheme contains a colon after host it must contain a port after colon"},
        ErrorCase{":8080", "URL string can not contain port without a host name or address"},
        ErrorCase{"http://:8080/a", "URL string can not contain port without a host name or address"},
        ErrorCase{"user@", "URL string con not contain user information without a host name or address"},
        ErrorCase{"http://user@/a", "URL string con not contain user information without a host name or address"},
        ErrorCase{":pw@www.example.org", "URL string can not contain password without a user name"},
        ErrorCase{"http://[2001:db8::1/a", "Host name is specified the IPv6 address, which is not closed by ']'"},
        ErrorCase{"[::1", "Host name is specified the IPv6 address, which is not closed by ']'"}));

TEST(UrlParsing, LeavesAResetRecordForEmptyTexts)
{
    for (const std::string_view text : {std::string_view(), std::string_view("URL:"), std::string_view("url:")}) {
        UrlComponents<char> url;
        ParseUrl(text, url);
        for (const auto* range :
             {&url.scheme, &url.login, &url.password, &url.host, &url.port, &url.path, &url.query, &url.fragment}) {
            EXPECT_EQ(range->begin, text.data() + text.size()) << text;
            EXPECT_EQ(range->end, text.data() + text.size()) << text;
        }
    }
}

TEST(UrlParsing, TakesWideUnitsForThemselvesNotForTheirLowByte)
{
    // The low bytes of U+013A, U+012F, U+013F, U+0123 and U+0140 are ":", "/", "?", "#" and "@".
    const std::u16string text = u"ab\u013Acd\u012F\u013F\u0123\u0140:80/x\u013Fy";
    UrlComponents<char16_t> url;
    ParseUrl(std::u16string_view(text), url);
    EXPECT_TRUE(url.scheme.Empty());
    EXPECT_TRUE(url.login.Empty());
    EXPECT_EQ(url.host.View(), u"ab\u013Acd\u012F\u013F\u0123\u0140");
    EXPECT_EQ(url.port.View(), u"80");
    EXPECT_EQ(url.path.View(), u"x\u013Fy");
    EXPECT_EQ(ComposeUrl(url).view(), text);
}

struct ComposeCase
{
    std::string_view name;
    Parts parts;
    std::string_view composed;
};

void PrintTo(const ComposeCase& composeCase, std::ostream* out)
{
    *out << composeCase.name;
}

class UrlComposing : public testing::TestWithParam<ComposeCase>
{};

TEST_P(UrlComposing, WritesRecordsBuiltByHandInBothWidths)
{
    const auto& [name, parts, composed] = GetParam();
    EXPECT_EQ(ComposedOrMessage(Record<char>(parts).Url()), composed);
    EXPECT_EQ(ComposedOrMessage(Record<char16_t>(parts).Url()), composed);
}

INSTANTIATE_TEST_SUITE_P(
    Records, UrlComposing,
    testing::Values(
        ComposeCase{"scheme alone",
                    {.scheme = "http"},
                    "URL scheme must be followed by authority or path, witch are both absent"},
        ComposeCase{"file without host", {.scheme = "file", .path = "etc/hosts"}, "file:///etc/hosts"},
        ComposeCase{"FILE without host", {.scheme = "FILE", .path = "x"}, "FILE:///x"},
        ComposeCase{"host alone", {.host = "www.example.org"}, "www.example.org"},
        ComposeCase{"bare IPv6 host", {.scheme = "http", .host = "::1", .port = "80"}, "http://[::1]:80"},
        ComposeCase{"password without login",
                    {.password = "pw", .host = "h"},
                    "URL string can not contain password without a user name"},
        ComposeCase{"port without host",
                    {.port = "80", .path = "a"},
                    "URL string can not contain port without a host name or address"},
        ComposeCase{"login without host",
                    {.scheme = "http", .login = "user", .path = "a"},
                    "URL string can not contain user information without host information"},
        ComposeCase{"login and its empty flag",
                    {.login = "user", .host = "h", .emptyLogin = 1},
                    "URL login information is not consistent, empty login flag is set with non-empty login"},
        ComposeCase{"password and its empty flag",
                    {.login = "user", .password = "pw", .host = "h", .emptyPassword = 1},
                    "URL password information is not consistent, empty password flag is set with non-empty password"},
        ComposeCase{"query and its empty flag",
                    {.host = "h", .query = "q", .emptyQuery = 1},
                    "URL query information is not consistent, empty query flag is set with non-empty query"},
        ComposeCase{"fragment and its empty flag",
                    {.host = "h", .path = "a", .fragment = "f", .emptyFragment = 1},
                    "URL fragment information is not consistent, empty fragment flag is set with non-empty fragment"},
        // The password is written only after a login.
        ComposeCase{"empty login flag and a password flag", {.host = "h", .emptyLogin = 1, .emptyPassword = 1}, "@h"}));

TEST(UrlComposing, ChecksAnAuthorityAndItsFlags)
{
    const Record<char> hostOnly(Parts{.host = "h"});
    EXPECT_TRUE(oxa::network::detail::CheckAuthority(hostOnly.Url()));
    const Record<char> pathOnly(Parts{.path = "a"});
    EXPECT_FALSE(oxa::network::detail::CheckAuthority(pathOnly.Url()));

    const char query[] = "q";
    const UrlRange<char> filled{query, query + 1};
    const UrlRange<char> empty{query, query};
    EXPECT_TRUE(oxa::network::detail::CheckEmptyFlag(filled, 0, "message"));
    EXPECT_TRUE(oxa::network::detail::CheckEmptyFlag(empty, 1, "message"));
    EXPECT_FALSE(oxa::network::detail::CheckEmptyFlag(empty, 0, "message"));
    EXPECT_EQ(MessageOf([&] { oxa::network::detail::CheckEmptyFlag(filled, 1, "the message"); }), "the message");
}

TEST(UrlTrimming, KeepsSchemeHostPathAndQuery)
{
    EXPECT_EQ(oxa::network::TrimUrl("http://user:pw@www.example.org:8080/a/b?q=1#f").view(),
              "http://www.example.org/a/b?q=1");
    // The flags go too: an empty query is no longer marked.
    EXPECT_EQ(oxa::network::TrimUrl("http://www.example.org/?#").view(), "http://www.example.org");
    EXPECT_EQ(MessageOf([] { oxa::network::TrimUrl("http://"); }),
              "No authority information or path present after URL scheme");
}

TEST(UrlSyntaxError, IsALogicErrorWithTheMessage)
{
    const UrlSyntaxError error("text");
    const std::logic_error& base = error;
    EXPECT_STREQ(base.what(), "text");
}

} // namespace
