#include "host/host_object.h"
#include "internal/helpers/url/url_normalization.h"
#include "internal/oxa/exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using wz::helpers::NormalizeUrl;
using wz::helpers::NormalizeUrlToWide;
using wz::helpers::TryNormalizeUrl;

struct Call
{
    std::string url;
    std::uint32_t mode;

    bool operator==(const Call&) const = default;
};

// Answers every call with its configured result and output, and keeps what it was called with.
class FakeNormalizer final : public wz::host::HostObject<app_core::IUrlTextNormalizer>
{
public:
    FakeNormalizer(oxa::result_t result, std::string_view output) : m_result(result), m_output(output)
    {}

    oxa::result_t Normalize(const oxa::string8_t& url, const std::uint32_t* mode,
                            oxa::string8_t* normalized) noexcept override
    {
        m_calls.push_back({std::string(url.view()), *mode});
        *normalized = oxa::string8_t(m_output);
        return m_result;
    }
    // The helpers never ask for a bare domain.
    oxa::result_t NormalizeDomain(const oxa::string8_t& /*domain*/, const oxa::string16_t& /*wildcards*/,
                                  const std::uint32_t* /*mode*/, oxa::string8_t* /*normalized*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }

    const std::vector<Call>& Calls() const
    {
        return m_calls;
    }

private:
    oxa::result_t m_result;
    std::string_view m_output;
    std::vector<Call> m_calls;
};

constexpr oxa::result_t Failure = oxa::result::NotFound;

TEST(UrlNormalization, HandsTheNormalizerUtf8AndTheCallersMode)
{
    // U+1F600 is the pair D83D DE00 in 16-bit text and F0 9F 98 80 in UTF-8.
    const oxa::string16_t wide(u"http://www.example.org/\U0001F600");
    const std::string utf8 = "http://www.example.org/\xF0\x9F\x98\x80";
    const std::string output = "http://www.example.org/\xC3\xA9";

    FakeNormalizer normalizer(oxa::result::Ok, output);
    EXPECT_EQ(NormalizeUrl(normalizer, wide, 0).view(), output);
    EXPECT_EQ(NormalizeUrl<oxa::string16_t>(normalizer, wide, 1).view(), u"http://www.example.org/\u00E9");
    EXPECT_EQ(NormalizeUrl(normalizer, oxa::string8_t(utf8.c_str()), 2).view(), output);
    EXPECT_EQ(NormalizeUrlToWide(normalizer, utf8.c_str()).view(), u"http://www.example.org/\u00E9");
    EXPECT_EQ(normalizer.Calls(), (std::vector<Call>{{utf8, 0}, {utf8, 1}, {utf8, 2}, {utf8, 2}}));
}

TEST(UrlNormalization, TakesAnyResultOfZeroOrMoreAsSuccess)
{
    FakeNormalizer normalizer(oxa::result::False, "http://www.example.org/");
    EXPECT_EQ(NormalizeUrl(normalizer, oxa::string8_t("http://WWW.example.org"), 2).view(), "http://www.example.org/");
}

using Form = std::function<void(app_core::IUrlTextNormalizer&)>;

// Each form of the helpers, called with a fixed URL.
std::vector<std::pair<std::string_view, Form>> Forms()
{
    return {
        {"16-bit to 8-bit", [](auto& normalizer) { NormalizeUrl(normalizer, oxa::string16_t(u"http://h/"), 0); }},
        {"16-bit to 16-bit",
         [](auto& normalizer) { NormalizeUrl<oxa::string16_t>(normalizer, oxa::string16_t(u"http://h/"), 1); }},
        {"8-bit", [](auto& normalizer) { NormalizeUrl(normalizer, oxa::string8_t("http://h/"), 2); }},
        {"to wide", [](auto& normalizer) { NormalizeUrlToWide(normalizer, "http://h/"); }},
    };
}

oxa::result_t CodeThrownBy(const Form& form, app_core::IUrlTextNormalizer& normalizer)
{
    try {
        form(normalizer);
    } catch (const oxa::CheckResultFailedException& exception) {
        return exception.Code();
    }
    return oxa::result::Ok;
}

TEST(UrlNormalization, ThrowsTheNormalizersOwnCode)
{
    for (const auto& [name, form] : Forms()) {
        FakeNormalizer normalizer(Failure, "http://h/");
        EXPECT_EQ(CodeThrownBy(form, normalizer), Failure) << name;
    }
}

TEST(UrlNormalization, ThrowsWhenAWideResultCannotBeConverted)
{
    // A lone continuation byte is no UTF-8.
    FakeNormalizer normalizer(oxa::result::Ok, "http://h/\x80");
    const auto forms = Forms();
    EXPECT_EQ(CodeThrownBy(forms[1].second, normalizer), oxa::result::InvalidArgument);
    EXPECT_EQ(CodeThrownBy(forms[3].second, normalizer), oxa::result::InvalidArgument);
}

struct TryCase
{
    const char* url;
    oxa::result_t result;
    std::string_view output;
    bool usable;
    bool called;
};

void PrintTo(const TryCase& tryCase, std::ostream* out)
{
    *out << (tryCase.url == nullptr ? "(null)" : tryCase.url) << " -> " << tryCase.output;
}

class UrlValidity : public testing::TestWithParam<TryCase>
{};

TEST_P(UrlValidity, NeedsANormalizedUrlWithAHost)
{
    const auto& [url, result, output, usable, called] = GetParam();
    FakeNormalizer normalizer(result, output);
    EXPECT_EQ(TryNormalizeUrl(normalizer, url), usable);
    if (!called) {
        EXPECT_TRUE(normalizer.Calls().empty());
        return;
    }
    EXPECT_EQ(normalizer.Calls(), (std::vector<Call>{{url, 2}}));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UrlValidity,
    testing::Values(TryCase{"www.example.org", oxa::result::Ok, "http://www.example.org/", true, true},
                    TryCase{"www.example.org", oxa::result::False, "http://www.example.org/", true, true},
                    TryCase{"", oxa::result::Ok, "http://www.example.org/", false, false},
                    TryCase{nullptr, oxa::result::Ok, "http://www.example.org/", false, false},
                    // A path alone has no host; "http://" cannot be parsed.
                    TryCase{"/a/b", oxa::result::Ok, "/a/b", false, true},
                    TryCase{"http://", oxa::result::Ok, "http://", false, true},
                    TryCase{"www.example.org", Failure, "http://www.example.org/", false, true}));

} // namespace
