// The host's URL text normalizer and URL normalization service, driven through their interfaces.
#include "host/counting_allocator.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "oxa/string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

constexpr std::uint32_t MatchingMode = 0;
constexpr std::uint32_t UnicodeMode = 1;
constexpr std::uint32_t CanonicalMode = 2;
constexpr std::uint32_t CanonicalFlags = 0x3D;

constexpr oxa::result_t Rejected = oxa::result::UnknownException;
constexpr oxa::result_t Invalid = oxa::result::InvalidArgument;

// What the callers keep in an output before the call, to show what a failure leaves.
constexpr const char* Untouched = "untouched";

struct Outcome
{
    oxa::result_t code;
    std::string text;

    bool operator==(const Outcome&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
    {
        return out << std::hex << "0x" << static_cast<std::uint32_t>(outcome.code) << " \"" << outcome.text << '"';
    }
};

Outcome Succeeded(const char* text)
{
    return {oxa::result::Ok, text};
}

Outcome Failed(oxa::result_t code)
{
    return {code, Untouched};
}

Outcome Normalize(std::uint32_t mode, const char* text)
{
    wz::host::UrlTextNormalizer normalizer;
    oxa::string8_t normalized(Untouched);
    const oxa::result_t code = normalizer.Normalize(oxa::string8_t(text), &mode, &normalized);
    return {code, std::string(normalized.view())};
}

Outcome NormalizeDomain(std::uint32_t mode, const char* domain, const char16_t* wildcards)
{
    wz::host::UrlTextNormalizer normalizer;
    oxa::string8_t normalized(Untouched);
    const oxa::result_t code = normalizer.NormalizeDomain(oxa::string8_t(domain), wildcards, &mode, &normalized);
    return {code, std::string(normalized.view())};
}

Outcome NormalizeUrl(const char* text)
{
    wz::host::UrlNormalizationService service;
    oxa::string8_t normalized(Untouched);
    std::uint32_t state = 0;
    const oxa::result_t code = service.NormalizeUrl(oxa::string8_t(text), &state, CanonicalFlags, &normalized);
    return {code, std::string(normalized.view())};
}

Outcome NormalizeMask(const char* text, const char* base = "")
{
    wz::host::UrlNormalizationService service;
    oxa::string8_t normalized(Untouched);
    std::uint32_t state = 0;
    const oxa::result_t code = service.NormalizeMask(oxa::string8_t(text), base, &state, CanonicalFlags, &normalized);
    return {code, std::string(normalized.view())};
}

struct Form
{
    const char* text;
    const char* canonical; // mode 2, and both slots of the service
    const char* matching;  // mode 0
    const char* unicode;   // mode 1
};

void PrintTo(const Form& form, std::ostream* out)
{
    *out << '"' << form.text << '"';
}

const Form Forms[] = {
    // A request URL that is already canonical comes back unchanged, its lone "/" included.
    {"http://www.example.org/a?b#c", "http://www.example.org/a?b#c", "http://www.example.org/a?b#c",
     "http://www.example.org/a?b#c"},
    {"http://example.com/", "http://example.com/", "http://example.com/", "http://example.com/"},
    {"https://example.com", "https://example.com", "https://example.com", "https://example.com"},
    // Scheme and host alone change; user information, port, path, query and fragment stay, but
    // for the matching form, which lower-cases the letters of path, query and fragment as well.
    {"HTTP://User:Pass@WWW.Example.COM:8080/Path/A%2F?Q=A#Frag",
     "http://User:Pass@www.example.com:8080/Path/A%2F?Q=A#Frag",
     "http://User:Pass@www.example.com:8080/path/a%2f?q=a#frag",
     "http://User:Pass@www.example.com:8080/Path/A%2F?Q=A#Frag"},
    {"HTTP://Example.COM/Promo/A.GIF?Size=Big#Top", "http://example.com/Promo/A.GIF?Size=Big#Top",
     "http://example.com/promo/a.gif?size=big#top", "http://example.com/Promo/A.GIF?Size=Big#Top"},
    {"http://Example.com?Q=A", "http://example.com?Q=A", "http://example.com?q=a", "http://example.com?Q=A"},
    {"http://example.com/#Frag", "http://example.com/#Frag", "http://example.com/#frag", "http://example.com/#Frag"},
    {"http://[::FFFF:1]:80/X", "http://[::ffff:1]:80/X", "http://[::ffff:1]:80/x", "http://[::ffff:1]:80/X"},
    {"MAILTO:User@Example.COM", "mailto:User@Example.COM", "mailto:user@example.com", "mailto:User@Example.COM"},
    {"urn:ISBN:0-486", "urn:ISBN:0-486", "urn:isbn:0-486", "urn:ISBN:0-486"},
    {"", "", "", ""},
    // Bare names, as lists and masks hold them: no scheme and no "/" is added; '*' stays.
    {"example.COM", "example.com", "example.com", "example.com"},
    {"Partner.Example.ORG", "partner.example.org", "partner.example.org", "partner.example.org"},
    {"Example.COM\r", "example.com\r", "example.com\r", "example.com\r"},
    {"a..B", "a..b", "a..b", "a..b"},
    {"*.Example.com", "*.example.com", "*.example.com", "*.example.com"},
    {"*", "*", "*", "*"},
    {"**", "**", "**", "**"},
    {"*://*.Example.com:*/*", "*://*.example.com:*/*", "*://*.example.com:*/*", "*://*.example.com:*/*"},
    {"Example.com/News/*", "example.com/News/*", "example.com/news/*", "example.com/News/*"},
    // A leading dot stays; the one trailing dot goes.
    {".com", ".com", ".com", ".com"},
    {".Example.COM.", ".example.com", ".example.com", ".example.com"},
    {"example.com.", "example.com", "example.com", "example.com"},
    {"example.com..", "example.com.", "example.com.", "example.com."},
    {"http://Example.com./a", "http://example.com/a", "http://example.com/a", "http://example.com/a"},
    {".", ".", ".", "."},
    // Internationalized names: punycode for the canonical form, Unicode for mode 1. Letters
    // beyond ASCII keep their case everywhere.
    {"食狮.公司.cn", "xn--85x722f.xn--55qx5d.cn", "xn--85x722f.xn--55qx5d.cn", "食狮.公司.cn"},
    {"www.XN--85x722f.xn--55QX5D.cn", "www.xn--85x722f.xn--55qx5d.cn", "www.xn--85x722f.xn--55qx5d.cn",
     "www.食狮.公司.cn"},
    {"shishi.xn--55qx5d.cn", "shishi.xn--55qx5d.cn", "shishi.xn--55qx5d.cn", "shishi.公司.cn"},
    {"http://BÜCHER.de./Ü?ü#Ü", "http://xn--bcher-kva.de/Ü?ü#Ü", "http://xn--bcher-kva.de/Ü?ü#Ü",
     "http://bücher.de/Ü?ü#Ü"},
    {"http://Bücher.DE/Ärger/X?Y", "http://xn--bcher-kva.de/Ärger/X?Y", "http://xn--bcher-kva.de/Ärger/x?y",
     "http://bücher.de/Ärger/X?Y"},
    {"https://faß.de/", "https://xn--fa-hia.de/", "https://xn--fa-hia.de/", "https://faß.de/"},
    {".bücher.de", ".xn--bcher-kva.de", ".xn--bcher-kva.de", ".bücher.de"},
    {"*.bücher.de", "*.xn--bcher-kva.de", "*.xn--bcher-kva.de", "*.bücher.de"},
    {"bücher.de.", "xn--bcher-kva.de", "xn--bcher-kva.de", "bücher.de"},
    {"http://user:päss@bücher.de:81/", "http://user:päss@xn--bcher-kva.de:81/", "http://user:päss@xn--bcher-kva.de:81/",
     "http://user:päss@bücher.de:81/"},
    // A hyphen where a registry would refuse it still gives a name.
    {"-bücher.de", "xn---bcher-4ya.de", "xn---bcher-4ya.de", "-bücher.de"},
    {"xn--zz.de", "xn--zz.de", "xn--zz.de", nullptr},
};

class NormalizedForm : public ::testing::TestWithParam<Form>
{};

TEST_P(NormalizedForm, IsTheSameForEveryCallerOfThatForm)
{
    const auto& [text, canonical, matching, unicode] = GetParam();
    EXPECT_EQ(Normalize(CanonicalMode, text), Succeeded(canonical)) << "mode 2";
    EXPECT_EQ(Normalize(MatchingMode, text), Succeeded(matching)) << "mode 0";
    EXPECT_EQ(NormalizeUrl(text), Succeeded(canonical)) << "URL slot";
    EXPECT_EQ(NormalizeMask(text), Succeeded(canonical)) << "mask slot";
    EXPECT_EQ(Normalize(UnicodeMode, text), unicode != nullptr ? Succeeded(unicode) : Failed(Invalid)) << "mode 1";
}

INSTANTIATE_TEST_SUITE_P(Texts, NormalizedForm, ::testing::ValuesIn(Forms));

struct Refusal
{
    const char* text;
    oxa::result_t code;
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << '"' << refusal.text << '"';
}

// Texts that no caller gets a form of, whatever it asks for.
const Refusal Refusals[] = {
    {"http://[::1", Rejected},
    {"http://", Rejected},
    {"http://:80/", Rejected},
    {"example.com:/", Rejected},
    {"http://:pass@example.com/", Rejected},
    {"\xFF.de", Invalid},                   // not UTF-8
    {"http://\xCC\x81x.de/", Invalid},      // a label that begins with a combining mark
    {"http://ex\xEF\xBF\xBF.de/", Invalid}, // a character that no name may hold
};

class RefusedText : public ::testing::TestWithParam<Refusal>
{};

TEST_P(RefusedText, FailsInEveryFormAndLeavesTheOutputAlone)
{
    const auto& [text, code] = GetParam();
    for (const std::uint32_t mode : {0U, 1U, 2U}) {
        EXPECT_EQ(Normalize(mode, text), Failed(code)) << "mode " << mode;
    }
    EXPECT_EQ(NormalizeUrl(text), Failed(code)) << "URL slot";
    EXPECT_EQ(NormalizeMask(text), Failed(code)) << "mask slot";
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusedText, ::testing::ValuesIn(Refusals));

struct DomainForm
{
    const char* domain;
    const char16_t* wildcards;
    const char* punycode; // modes 0 and 2
    const char* unicode;  // mode 1
};

void PrintTo(const DomainForm& form, std::ostream* out)
{
    *out << '"' << form.domain << '"';
}

const DomainForm DomainForms[] = {
    {"Ads.Example.NET", u"*", "ads.example.net", "ads.example.net"},
    {"", u"*", "", ""},
    {"*", u"*", "*", "*"},
    // Each run between wildcards is a name of its own, so every wildcard keeps its place.
    {"*.Bücher.de", u"*", "*.xn--bcher-kva.de", "*.bücher.de"},
    {"bücher.*", u"*", "xn--bcher-kva.*", "bücher.*"},
    {"*.食狮.*.CN", u"*", "*.xn--85x722f.*.cn", "*.食狮.*.cn"},
    {"bü*cher.de", u"*", "xn--b-eha*cher.de", "bü*cher.de"},
    {"ads.Bücher.de*", u"*", "ads.xn--bcher-kva.de*", "ads.bücher.de*"},
    // Any character may be a wildcard, one beyond ASCII too.
    {"bü?cher.de", u"?*", "xn--b-eha?cher.de", "bü?cher.de"},
    {"Faßbücher.de", u"ß", "faßxn--bcher-kva.de", "faßbücher.de"},
    // As for a host, a leading dot stays and the one trailing dot goes.
    {".Bücher.de", u"*", ".xn--bcher-kva.de", ".bücher.de"},
    {"www.Bücher.de.", u"*", "www.xn--bcher-kva.de", "www.bücher.de"},
    {"Example.COM.", u"*", "example.com", "example.com"},
    {"XN--BCHER-KVA.de", u"*", "xn--bcher-kva.de", "bücher.de"},
};

class NormalizedDomain : public ::testing::TestWithParam<DomainForm>
{};

TEST_P(NormalizedDomain, KeepsEachWildcardWhereItStands)
{
    const auto& [domain, wildcards, punycode, unicode] = GetParam();
    for (const std::uint32_t mode : {MatchingMode, CanonicalMode}) {
        EXPECT_EQ(NormalizeDomain(mode, domain, wildcards), Succeeded(punycode)) << "mode " << mode;
    }
    EXPECT_EQ(NormalizeDomain(UnicodeMode, domain, wildcards), Succeeded(unicode)) << "mode 1";
}

INSTANTIATE_TEST_SUITE_P(Domains, NormalizedDomain, ::testing::ValuesIn(DomainForms));

TEST(UrlTextNormalizer, RefusesDomainsThatNoNameHoldsAndLeavesTheOutputAlone)
{
    for (const char* domain : {"\xFF.de", "*.\xCC\x81x.de", "ex\xEF\xBF\xBF.*"}) {
        for (const std::uint32_t mode : {0U, 1U, 2U}) {
            EXPECT_EQ(NormalizeDomain(mode, domain, u"*"), Failed(Invalid)) << domain << " in mode " << mode;
        }
    }
    EXPECT_EQ(NormalizeDomain(3, "example.com", u"*"), Failed(Invalid));

    wz::host::UrlTextNormalizer normalizer;
    const oxa::string8_t domain("example.com");
    oxa::string8_t normalized;
    const std::uint32_t mode = 0;
    EXPECT_EQ(normalizer.NormalizeDomain(domain, u"*", nullptr, &normalized), Invalid);
    EXPECT_EQ(normalizer.NormalizeDomain(domain, u"*", &mode, nullptr), Invalid);
}

TEST(UrlTextNormalizer, NormalizesADomainInPlace)
{
    const struct
    {
        std::uint32_t mode;
        const char* domain;
        const char* normalized;
    } cases[] = {
        {0, "*.Example.COM.", "*.example.com"},
        {0, "*.BÜCHER.de.", "*.xn--bcher-kva.de"},
        {1, "*.XN--BCHER-KVA.de", "*.bücher.de"},
    };
    wz::host::UrlTextNormalizer normalizer;
    for (const auto& [mode, domain, normalized] : cases) {
        oxa::string8_t text(domain);
        ASSERT_EQ(normalizer.NormalizeDomain(text, u"*", &mode, &text), oxa::result::Ok) << domain;
        EXPECT_EQ(text.view(), normalized);
    }
}

TEST(UrlTextNormalizer, RefusesModesItDoesNotKnowAndNullPointers)
{
    EXPECT_EQ(Normalize(3, "http://example.com/"), Failed(Invalid));
    EXPECT_EQ(Normalize(0xFFFFFFFF, "http://example.com/"), Failed(Invalid));

    wz::host::UrlTextNormalizer normalizer;
    const oxa::string8_t url("http://example.com/");
    oxa::string8_t normalized;
    const std::uint32_t mode = 0;
    EXPECT_EQ(normalizer.Normalize(url, nullptr, &normalized), Invalid);
    EXPECT_EQ(normalizer.Normalize(url, &mode, nullptr), Invalid);
}

TEST(UrlTextNormalizer, WritesIntoTheCallersStringWithItsAllocator)
{
    wz::host::CountingAllocator allocator;
    const std::uint32_t mode = 0;
    wz::host::UrlTextNormalizer normalizer;
    {
        const oxa::Allocator<char> fromHost(&allocator);
        oxa::string8_t normalized("", fromHost);
        ASSERT_EQ(normalizer.Normalize(oxa::string8_t("http://WWW.Example.COM/a/long/path"), &mode, &normalized),
                  oxa::result::Ok);
        EXPECT_EQ(normalized.view(), "http://www.example.com/a/long/path");
        EXPECT_EQ(allocator.LiveBlocks(), 1U);

        // An ASCII host needs no memory beyond the caller's.
        const std::uint32_t requests = allocator.Requests();
        ASSERT_EQ(normalizer.Normalize(oxa::string8_t("HTTP://Example.COM./other/path"), &mode, &normalized),
                  oxa::result::Ok);
        EXPECT_EQ(normalized.view(), "http://example.com/other/path");
        EXPECT_EQ(allocator.Requests(), requests);
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0U);
}

TEST(UrlTextNormalizer, NormalizesATextInPlace)
{
    struct Case
    {
        std::uint32_t mode;
        const char* text;
        const char* normalized;
    };
    const Case cases[] = {
        {0, "HTTP://WWW.Example.COM./a", "http://www.example.com/a"},
        {0, "HTTP://WWW.BÜCHER.de./Ü", "http://www.xn--bcher-kva.de/Ü"},
        {0, "HTTP://WWW.BÜCHER.de./A?B#C", "http://www.xn--bcher-kva.de/a?b#c"},
        {2, "HTTP://WWW.BÜCHER.de./A?B#C", "http://www.xn--bcher-kva.de/A?B#C"},
        {1, "HTTP://WWW.XN--BCHER-KVA.de./Ü", "http://www.bücher.de/Ü"},
    };
    wz::host::UrlTextNormalizer normalizer;
    for (const auto& [mode, text, normalized] : cases) {
        oxa::string8_t url(text);
        ASSERT_EQ(normalizer.Normalize(url, &mode, &url), oxa::result::Ok) << text;
        EXPECT_EQ(url.view(), normalized);
    }
}

TEST(UrlNormalizationService, RefusesNullPointersAndMasksRelativeToABase)
{
    wz::host::UrlNormalizationService service;
    const oxa::string8_t text("http://example.com/*");
    oxa::string8_t normalized(Untouched);
    std::uint32_t state = 0;
    EXPECT_EQ(service.NormalizeUrl(text, nullptr, CanonicalFlags, &normalized), Invalid);
    EXPECT_EQ(service.NormalizeUrl(text, &state, CanonicalFlags, nullptr), Invalid);
    EXPECT_EQ(service.NormalizeMask(text, nullptr, &state, CanonicalFlags, &normalized), Invalid);
    EXPECT_EQ(service.NormalizeMask(text, "", nullptr, CanonicalFlags, &normalized), Invalid);
    EXPECT_EQ(service.NormalizeMask(text, "", &state, CanonicalFlags, nullptr), Invalid);
    EXPECT_EQ(normalized.view(), Untouched) << "a refused call writes nothing";
    EXPECT_EQ(NormalizeMask("a/*", "http://example.com/"), Failed(oxa::result::NotSupported));
}

TEST(UrlNormalizationService, AnswersTheSameWhateverTheFlags)
{
    wz::host::UrlNormalizationService service;
    const oxa::string8_t text("HTTP://Example.COM/*");
    for (const std::uint32_t flags : {0U, CanonicalFlags, 0xFFFFFFFFU}) {
        oxa::string8_t url;
        oxa::string8_t mask;
        std::uint32_t state = 0;
        ASSERT_EQ(service.NormalizeUrl(text, &state, flags, &url), oxa::result::Ok);
        ASSERT_EQ(service.NormalizeMask(text, "", &state, flags, &mask), oxa::result::Ok);
        EXPECT_EQ(url.view(), "http://example.com/*") << flags;
        EXPECT_EQ(mask.view(), "http://example.com/*") << flags;
    }
}

} // namespace
