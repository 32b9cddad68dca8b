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

constexpr std::uint32_t PunycodeModes[] = {0, 2};
constexpr std::uint32_t UnicodeMode = 1;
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
    const char* punycode; // modes 0 and 2, and both slots of the service
    const char* unicode;  // mode 1
};

void PrintTo(const Form& form, std::ostream* out)
{
    *out << '"' << form.text << '"';
}

const Form Forms[] = {
    // A request URL that is already canonical comes back unchanged, its lone "/" included.
    {"http://www.example.org/a?b#c", "http://www.example.org/a?b#c", "http://www.example.org/a?b#c"},
    {"http://example.com/", "http://example.com/", "http://example.com/"},
    {"https://example.com", "https://example.com", "https://example.com"},
    // Scheme and host alone change; user information, port, path, query and fragment stay.
    {"HTTP://User:Pass@WWW.Example.COM:8080/Path/A%2F?Q=A#Frag",
     "http://User:Pass@www.example.com:8080/Path/A%2F?Q=A#Frag",
     "http://User:Pass@www.example.com:8080/Path/A%2F?Q=A#Frag"},
    {"http://[::FFFF:1]:80/X", "http://[::ffff:1]:80/X", "http://[::ffff:1]:80/X"},
    {"MAILTO:User@Example.COM", "mailto:User@Example.COM", "mailto:User@Example.COM"},
    {"urn:ISBN:0-486", "urn:ISBN:0-486", "urn:ISBN:0-486"},
    {"", "", ""},
    // Bare names, as lists and masks hold them; '*' stays.
    {"example.COM", "example.com", "example.com"},
    {"Example.COM\r", "example.com\r", "example.com\r"},
    {"a..B", "a..b", "a..b"},
    {"*.Example.com", "*.example.com", "*.example.com"},
    {"*", "*", "*"},
    {"**", "**", "**"},
    {"*://*.Example.com:*/*", "*://*.example.com:*/*", "*://*.example.com:*/*"},
    {"Example.com/News/*", "example.com/News/*", "example.com/News/*"},
    // A leading dot stays; the one trailing dot goes.
    {".com", ".com", ".com"},
    {".Example.COM.", ".example.com", ".example.com"},
    {"example.com.", "example.com", "example.com"},
    {"example.com..", "example.com.", "example.com."},
    {"http://Example.com./a", "http://example.com/a", "http://example.com/a"},
    {".", ".", "."},
    // Internationalized names: punycode for the canonical form, Unicode for mode 1.
    {"食狮.公司.cn", "xn--85x722f.xn--55qx5d.cn", "食狮.公司.cn"},
    {"www.XN--85x722f.xn--55QX5D.cn", "www.xn--85x722f.xn--55qx5d.cn", "www.食狮.公司.cn"},
    {"shishi.xn--55qx5d.cn", "shishi.xn--55qx5d.cn", "shishi.公司.cn"},
    {"http://BÜCHER.de./Ü?ü#Ü", "http://xn--bcher-kva.de/Ü?ü#Ü", "http://bücher.de/Ü?ü#Ü"},
    {"https://faß.de/", "https://xn--fa-hia.de/", "https://faß.de/"},
    {".bücher.de", ".xn--bcher-kva.de", ".bücher.de"},
    {"*.bücher.de", "*.xn--bcher-kva.de", "*.bücher.de"},
    {"bücher.de.", "xn--bcher-kva.de", "bücher.de"},
    {"http://user:päss@bücher.de:81/", "http://user:päss@xn--bcher-kva.de:81/", "http://user:päss@bücher.de:81/"},
    // A hyphen where a registry would refuse it still gives a name.
    {"-bücher.de", "xn---bcher-4ya.de", "-bücher.de"},
    {"xn--zz.de", "xn--zz.de", nullptr},
};

class NormalizedForm : public ::testing::TestWithParam<Form>
{};

TEST_P(NormalizedForm, IsTheSameForEveryCallerOfThatForm)
{
    const auto& [text, punycode, unicode] = GetParam();
    for (const std::uint32_t mode : PunycodeModes) {
        EXPECT_EQ(Normalize(mode, text), Succeeded(punycode)) << "mode " << mode;
    }
    EXPECT_EQ(NormalizeUrl(text), Succeeded(punycode)) << "URL slot";
    EXPECT_EQ(NormalizeMask(text), Succeeded(punycode)) << "mask slot";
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
