#include "internal/helpers/url/url_host.h"
#include "internal/oxa/convert_utf.h"
#include "internal/oxa/network/url_syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using wz::helpers::ExtractUrlHost;

std::string Narrow(const oxa::string16_t& text)
{
    return std::string(wz::helpers::text::ToUtf8(text).view());
}

TEST(ExtractUrlHost, GivesTheHostAsTheUrlWritesIt)
{
    const struct
    {
        const char16_t* url;
        const char16_t* host;
    } cases[] = {
        {u"http://www.example.com/a/b?c#d", u"www.example.com"},
        {u"https://user:secret@Shop.Example.COM:8443/", u"Shop.Example.COM"},
        {u"www.example.com", u"www.example.com"},
        {u"example.com:80/path", u"example.com"},
        {u"URL:http://example.org", u"example.org"},
        {u"http://xn--p1ai/", u"xn--p1ai"},
        {u"http://пример.рф/", u"пример.рф"},
        {u"http://[::1]:8080/", u"[::1]"},
        {u"http://10.1.2.3/", u"10.1.2.3"},
        {u".example.com.", u".example.com."},
        // No authority: a URN-like text and a mail address have no host.
        {u"urn:isbn:0451450523", u""},
        {u"mailto:someone@example.com", u""},
        {u"", u""},
    };
    for (const auto& [url, host] : cases) {
        EXPECT_EQ(ExtractUrlHost(url), host) << Narrow(url);
    }
}

TEST(ExtractUrlHost, ThrowsForTextTheParserRejects)
{
    for (const char16_t* url : {u"http://[::1", u"http://", u":80", u"user@"}) {
        EXPECT_THROW(ExtractUrlHost(url), oxa::network::UrlSyntaxError) << Narrow(url);
    }
}

} // namespace
