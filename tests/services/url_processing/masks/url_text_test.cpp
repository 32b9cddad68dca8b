#include "internal/oxa/convert_utf.h"
#include "internal/oxa/exception.h"
#include "recording_normalizer.h"
#include "services/url_processing/masks/url_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace {

using wz::services::url_processing::ComposeComponentTexts;
using wz::services::url_processing::ComposeHostPathText;
using wz::services::url_processing::IsIPv4Literal;
using wz::services::url_processing::NormalizeMask;
using wz::services::url_processing::NormalizeUrl;
using wz::services::url_processing::ParseComponentTexts;
using wz::services::url_processing::UrlComponentTexts;
using wz::tests::RecordingNormalizer;

std::string Narrow(const oxa::string16_t& text)
{
    return std::string(wz::helpers::text::ToUtf8(text).view());
}

struct Literal
{
    const char16_t* host;
    bool isLiteral;
};

void PrintTo(const Literal& literal, std::ostream* out)
{
    *out << "'" << Narrow(literal.host) << "'";
}

class IPv4Literal : public ::testing::TestWithParam<Literal>
{};

TEST_P(IPv4Literal, CountsNoGroups)
{
    const auto& [host, isLiteral] = GetParam();
    EXPECT_EQ(IsIPv4Literal(host), isLiteral);
}

INSTANTIATE_TEST_SUITE_P(Hosts, IPv4Literal,
                         ::testing::Values(Literal{u"10.0.0.1", true}, Literal{u"192.168", true}, Literal{u"7", true},
                                           Literal{u"10.1", true}, Literal{u"1.2.3.4.5", true},
                                           Literal{u"255.255.255.255", true}, Literal{u"000.01.0.0", true},
                                           Literal{u"10.0.0.256", false}, Literal{u"10.0.0.", false},
                                           Literal{u".10.0.0.1", false}, Literal{u"10..0.1", false},
                                           Literal{u"0x10.1.1.1", false}, Literal{u"1234.1.1.1", false},
                                           Literal{u"0255.1.1.1", false}, Literal{u"", false}, Literal{u".", false},
                                           Literal{u"example.com", false}, Literal{u"[::1]", false},
                                           Literal{u"10.0.0.1:80", false}));

class Normalization : public ::testing::Test
{
protected:
    RecordingNormalizer m_service;
};

TEST_F(Normalization, UrlsGoToSlotThreeInTheCanonicalForm)
{
    m_service.AnswerWith("http://example.com/");
    EXPECT_EQ(NormalizeUrl(m_service, u"HTTP://Example.COM"), u"http://example.com/");

    const auto& call = m_service.LastCall();
    EXPECT_EQ(call.slot, RecordingNormalizer::Slot::Url);
    EXPECT_EQ(call.text, "HTTP://Example.COM");
    EXPECT_EQ(call.stateOnEntry, 0U);
    EXPECT_EQ(call.flags, 0x3DU);
}

TEST_F(Normalization, MasksGoToSlotFourWithoutABase)
{
    EXPECT_EQ(NormalizeMask(m_service, u"*.Example.com/**"), u"*.Example.com/**");

    const auto& call = m_service.LastCall();
    EXPECT_EQ(call.slot, RecordingNormalizer::Slot::Mask);
    EXPECT_EQ(call.text, "*.Example.com/**");
    EXPECT_EQ(call.base, "");
    EXPECT_EQ(call.stateOnEntry, 0U);
    EXPECT_EQ(call.flags, 0x3DU);
}

// The host's URL services read 16-bit text unit by unit: a character beyond U+FFFF reaches them
// as two three-byte sequences, and the answer decodes to the same two units.
TEST_F(Normalization, SendsSurrogatesUnitByUnitAndGetsThemBack)
{
    const oxa::string16_t url = u"http://example.com/\xD83D\xDE00";

    EXPECT_EQ(NormalizeUrl(m_service, url), url);
    EXPECT_EQ(m_service.LastCall().text, "http://example.com/\xED\xA0\xBD\xED\xB8\x80");
    EXPECT_EQ(NormalizeMask(m_service, url), url);
    EXPECT_EQ(m_service.LastCall().text, "http://example.com/\xED\xA0\xBD\xED\xB8\x80");
}

TEST_F(Normalization, AFailureCarriesTheCodeOfTheStepThatFailed)
{
    constexpr oxa::result_t ServiceFailure = oxa::result::NotFound;
    m_service.Fail(ServiceFailure);
    try {
        NormalizeUrl(m_service, u"http://example.com/");
        ADD_FAILURE() << "a failing service fails the normalization";
    } catch (const oxa::CheckResultFailedException& error) {
        EXPECT_EQ(error.Code(), ServiceFailure);
    }

    RecordingNormalizer garbled;
    garbled.AnswerWith("\x80");
    try {
        NormalizeMask(garbled, u"example.com");
        ADD_FAILURE() << "an answer that is no UTF-8 fails the normalization";
    } catch (const oxa::CheckResultFailedException& error) {
        EXPECT_EQ(error.Code(), oxa::result::InvalidArgument);
    }
}

TEST(ComponentTexts, HoldTheParsedPartsAndComposeWithoutEmptyDelimiters)
{
    const UrlComponentTexts parts = ParseComponentTexts(u"https://user:pw@Example.com:8443/a/b?q=1#top");
    EXPECT_EQ(parts.scheme, u"https");
    EXPECT_EQ(parts.user, u"user");
    EXPECT_EQ(parts.password, u"pw");
    EXPECT_EQ(parts.host, u"Example.com");
    EXPECT_EQ(parts.port, u"8443");
    EXPECT_EQ(parts.path, u"a/b");
    EXPECT_EQ(parts.query, u"q=1");
    EXPECT_EQ(parts.fragment, u"top");

    EXPECT_EQ(ComposeComponentTexts(parts), u"https://user:pw@Example.com:8443/a/b?q=1#top");
    EXPECT_EQ(ComposeHostPathText(parts), u"user:pw@Example.com/a/b?q=1#top");

    // A "?" or "#" with nothing after it is gone, and so is a lone "/".
    EXPECT_EQ(ComposeHostPathText(ParseComponentTexts(u"http://example.com/?#")), u"example.com");
    EXPECT_EQ(ComposeHostPathText(ParseComponentTexts(u"example.com/")), u"example.com");
}

} // namespace
