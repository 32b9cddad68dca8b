#include "services/url_processing/url_matcher.h"
#include "url_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace wz::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr oxa::result_t ContractViolation = oxa::result::UnknownException;
constexpr oxa::result_t ParseError = oxa::result::UnknownException;

std::string Narrow(std::u16string_view text)
{
    return {text.begin(), text.end()};
}

struct MatchCase
{
    std::u16string_view mask;
    bool expandMask;
    std::u16string_view url;
    bool matches;
};

void PrintTo(const MatchCase& match, std::ostream* out)
{
    *out << Narrow(match.mask) << (match.expandMask ? " (expanded)" : "") << " on " << Narrow(match.url);
}

class MaskMatching : public UrlTest, public ::testing::WithParamInterface<MatchCase>
{};

TEST_P(MaskMatching, DecidesAsTheTableSaysThroughTheMatcherAndThroughTheUrl)
{
    const auto& [mask, expandMask, url, matches] = GetParam();
    const auto matcher = Matcher({mask}, expandMask);

    bool matched = !matches;
    oxa::string16_t matchedMask;
    ASSERT_EQ(matcher->MatchWithMask(Text(url), &matched, &matchedMask), oxa::result::Ok);
    EXPECT_EQ(matched, matches);
    EXPECT_EQ(matchedMask.view(), matches ? mask : u"");

    matched = !matches;
    ASSERT_EQ(Url(url)->Match(matcher.Get(), &matched), oxa::result::Ok);
    EXPECT_EQ(matched, matches);
}

INSTANTIATE_TEST_SUITE_P(Table, MaskMatching,
                         ::testing::Values(
                             // An expanded page mask: every sub-domain of the site and every path below the page.
                             MatchCase{u"www.example.com/news/", true, u"http://a.b.example.com/news/x", true},
                             MatchCase{u"www.example.com/news/", true, u"https://example.com/news", true},
                             MatchCase{u"www.example.com/news/", true, u"http://example.com/newsletter", false},
                             MatchCase{u"www.example.com/news/", true, u"http://example.net/x.example.com/news/",
                                       false},
                             // Scheme and port are compared on their own, exactly.
                             MatchCase{u"https://example.com:8443", true, u"https://example.com/", false},
                             MatchCase{u"https://example.com:8443", true, u"http://example.com:8443/", false},
                             MatchCase{u"https://example.com:8443", true, u"https://shop.example.com:8443/cart", true},
                             MatchCase{u"example.com", true, u"ftp://example.com:21/file", true},
                             // The URL is matched in the form its parts compose to: the lone "/" is gone.
                             MatchCase{u"example.com/", false, u"http://example.com/", true},
                             MatchCase{u"example.com/", false, u"http://example.com/a", false},
                             MatchCase{u"example.com/a*", false, u"http://example.com/abc?q=1", true},
                             // Masks are normalized like URLs, so case in the host does not matter.
                             MatchCase{u"WWW.Example.COM", true, u"http://www.example.com/", true},
                             MatchCase{u"*", true, u"http://anything.example.net/at/all", true}));

class MatcherOfThreeMasks : public UrlTest
{
protected:
    void SetUp() override
    {
        UrlTest::SetUp();
        m_matcher = Matcher({u"", u"example.com", u"shop.example.com"});
    }
    void TearDown() override
    {
        m_matcher.Reset();
        UrlTest::TearDown();
    }

    oxa::objptr_t<IUrlMatcher> m_matcher;
};

TEST_F(MatcherOfThreeMasks, LeavesOutTheEmptyMaskWithTwoWarnings)
{
    const auto warnings = Records(oxa::trace_level::Warning);
    ASSERT_EQ(warnings.size(), 2U);
    EXPECT_THAT(warnings[0], StartsWith("Exception: CheckFailedException"));
    EXPECT_EQ(warnings[1], "Can't apply URL mask -  - due to possible problem with normalization, skipped");
    EXPECT_EQ(m_host.tracer.Records().size(), 2U);
}

TEST_F(MatcherOfThreeMasks, TheFirstMaskInListOrderDecides)
{
    bool matched = false;
    oxa::string16_t mask;
    ASSERT_EQ(m_matcher->MatchWithMask(Text(u"http://shop.example.com/"), &matched, &mask), oxa::result::Ok);
    EXPECT_TRUE(matched);
    EXPECT_EQ(mask.view(), u"example.com");

    auto masks = Texts({u"left over"});
    ASSERT_EQ(m_matcher->GetMatchedMasks(Text(u"http://shop.example.com/"), &masks), oxa::result::Ok);
    EXPECT_THAT(Strings(masks), ElementsAre(u"example.com", u"shop.example.com"));

    ASSERT_EQ(m_matcher->GetMatchedMasks(Text(u"http://example.net/"), &masks), oxa::result::Ok);
    EXPECT_THAT(Strings(masks), IsEmpty());
}

TEST_F(MatcherOfThreeMasks, AUrlTheParserRejectsFailsAndLeavesTheOutputsAlone)
{
    const auto unclosed = Text(u"http://[::1");
    bool matched = true;
    oxa::string16_t mask(u"unchanged");
    EXPECT_EQ(m_matcher->MatchWithMask(unclosed, &matched, &mask), ParseError);
    EXPECT_TRUE(matched);
    EXPECT_EQ(mask.view(), u"unchanged");
    EXPECT_EQ(m_matcher->Match(unclosed, &matched), ParseError);
    EXPECT_TRUE(matched);

    auto masks = Texts({u"unchanged"});
    EXPECT_EQ(m_matcher->GetMatchedMasks(unclosed, &masks), ParseError);
    EXPECT_THAT(Strings(masks), ElementsAre(u"unchanged"));
}

TEST_F(UrlTest, MasksThatCannotBeMadeAreLeftOutAndTheRestStillCounts)
{
    m_normalization.Refuse("refused.example.com", oxa::result::NotFound);
    m_normalization.Answer("unparsable.example.com", "http://[::1");
    const auto matcher = Matcher({u"refused.example.com", u"unparsable.example.com", u"example.net"});

    const auto warnings = Records(oxa::trace_level::Warning);
    ASSERT_EQ(warnings.size(), 4U);
    EXPECT_THAT(warnings[0], StartsWith("Exception: CheckResultFailedException"));
    EXPECT_THAT(warnings[0], ::testing::HasSubstr("0x8000004c"));
    EXPECT_EQ(warnings[1],
              "Can't apply URL mask - refused.example.com - due to possible problem with normalization, skipped");
    EXPECT_EQ(warnings[2], "Exception: Host name is specified the IPv6 address, which is not closed by ']'")
        << "the parser's own message";
    EXPECT_EQ(warnings[3],
              "Can't apply URL mask - unparsable.example.com - due to possible problem with normalization, skipped");

    bool matched = false;
    ASSERT_EQ(matcher->Match(Text(u"http://refused.example.com/"), &matched), oxa::result::Ok);
    EXPECT_FALSE(matched);
    ASSERT_EQ(matcher->Match(Text(u"http://www.example.net/"), &matched), oxa::result::Ok);
    EXPECT_TRUE(matched);
}

TEST_F(UrlTest, AMatcherWithoutMasksMatchesNothing)
{
    for (const auto& matcher : {Matcher({}), Matcher({u""})}) {
        MaskHostForm form = MaskHostForm::IpAddress;
        ASSERT_EQ(matcher->GetMaskHostForm(&form), oxa::result::Ok);
        EXPECT_EQ(form, MaskHostForm::WildcardHost);
        bool matched = true;
        ASSERT_EQ(matcher->Match(Text(u"http://example.com/"), &matched), oxa::result::Ok);
        EXPECT_FALSE(matched);
    }
}

TEST_F(UrlTest, EachDescriptionSaysWhetherItsMaskExpands)
{
    oxa::types::vector_t<wz::services::url_processing::UrlMaskDescription> masks;
    masks.push_back({Text(u"example.com"), true});
    masks.push_back({Text(u"example.net"), false});
    oxa::objptr_t<IUrlMatcher> matcher;
    ASSERT_EQ(m_matchers->CreateUrlMatcherFromDescriptions(masks, matcher.Receive()), oxa::result::Ok);

    const std::array<std::pair<std::u16string_view, bool>, 4> urls{{{u"http://www.example.com/a", true},
                                                                    {u"http://example.net/", true},
                                                                    {u"http://www.example.net/", false},
                                                                    {u"http://example.net/a", false}}};
    for (const auto& [url, matches] : urls) {
        bool matched = !matches;
        ASSERT_EQ(matcher->Match(Text(url), &matched), oxa::result::Ok);
        EXPECT_EQ(matched, matches) << Narrow(url);
    }
}

struct FormCase
{
    std::vector<std::u16string_view> masks;
    MaskHostForm form;
};

void PrintTo(const FormCase& forms, std::ostream* out)
{
    for (const auto mask : forms.masks) {
        *out << '"' << Narrow(mask) << "\" ";
    }
}

class HostFormAggregation : public UrlTest, public ::testing::WithParamInterface<FormCase>
{};

TEST_P(HostFormAggregation, GivesTheOneFormAllMasksShare)
{
    oxa::types::vector_t<oxa::string16_t> masks;
    for (const auto mask : GetParam().masks) {
        masks.push_back(Text(mask));
    }
    oxa::objptr_t<IUrlMatcher> matcher;
    ASSERT_EQ(m_matchers->CreateUrlMatcher(masks, false, matcher.Receive()), oxa::result::Ok);
    MaskHostForm form = MaskHostForm::AnyHost;
    ASSERT_EQ(matcher->GetMaskHostForm(&form), oxa::result::Ok);
    EXPECT_EQ(form, GetParam().form);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostFormAggregation,
    ::testing::Values(FormCase{{u"10.0.0.1"}, MaskHostForm::IpAddress},
                      FormCase{{u"example.com"}, MaskHostForm::DomainName}, FormCase{{u"*"}, MaskHostForm::AnyHost},
                      FormCase{{u"*.example.com"}, MaskHostForm::WildcardHost},
                      FormCase{{u"10.0.0.1", u"example.com"}, MaskHostForm::WildcardHost},
                      FormCase{{u"10.0.0.1", u"*", u"10.1.2.3/x"}, MaskHostForm::IpAddress},
                      FormCase{{u"*", u"example.com"}, MaskHostForm::DomainName},
                      FormCase{{u"*", u"http://*:8080"}, MaskHostForm::AnyHost},
                      FormCase{{u"example.com", u"shop*.example.com", u"*"}, MaskHostForm::WildcardHost},
                      FormCase{{}, MaskHostForm::WildcardHost}));

TEST(AggregateMaskHostForm, LeavesOutAValueThatIsNoFormWithAnError)
{
    wz::host::CoreServices host;
    // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): a form that no mask has
    const std::array forms{MaskHostForm::DomainName, static_cast<MaskHostForm>(7), MaskHostForm::AnyHost};
    EXPECT_EQ(wz::services::url_processing::AggregateMaskHostForm(forms, &host.tracer), MaskHostForm::DomainName);
    EXPECT_THAT(host.tracer.Records(),
                ElementsAre(wz::host::TraceRecord{oxa::trace_level::Error, "Unknown maskHostForm: 7"}));
}

class MatchAny : public UrlTest
{
protected:
    void SetUp() override
    {
        UrlTest::SetUp();
        m_matcher = Matcher({u"example.com"});
    }
    void TearDown() override
    {
        m_matcher.Reset();
        UrlTest::TearDown();
    }

    oxa::objptr_t<IUrlMatcher> m_matcher;
};

TEST_F(MatchAny, StopsAtTheFirstUrlThatMatches)
{
    const auto urls = Texts({u"http://example.net/", u"https://shop.example.com/a", u"http://[::1"});
    bool matched = false;
    oxa::string16_t matchedUrl;
    oxa::string16_t mask;
    ASSERT_EQ(m_matcher->MatchAnyWithMask(urls, &matched, &matchedUrl, &mask), oxa::result::Ok);
    EXPECT_TRUE(matched);
    EXPECT_EQ(matchedUrl.view(), u"https://shop.example.com/a");
    EXPECT_EQ(mask.view(), u"example.com");

    matched = false;
    ASSERT_EQ(m_matcher->MatchAny(urls, &matched), oxa::result::Ok);
    EXPECT_TRUE(matched);
}

TEST_F(MatchAny, FailsAtAUrlTheParserRejectsBeforeAMatch)
{
    const auto urls = Texts({u"http://[::1", u"http://example.com/"});
    bool matched = true;
    oxa::string16_t matchedUrl(u"unchanged");
    oxa::string16_t mask(u"unchanged");
    EXPECT_EQ(m_matcher->MatchAnyWithMask(urls, &matched, &matchedUrl, &mask), ParseError);
    EXPECT_EQ(matchedUrl.view(), u"unchanged");
    EXPECT_EQ(mask.view(), u"unchanged");
    EXPECT_EQ(m_matcher->MatchAny(urls, &matched), ParseError);
}

TEST_F(MatchAny, AnswersNoForNoMatchAndForAnEmptyList)
{
    for (const auto& urls : {Texts({}), Texts({u"http://example.net/", u"http://example.org/"})}) {
        bool matched = true;
        oxa::string16_t matchedUrl(u"unchanged");
        oxa::string16_t mask(u"unchanged");
        ASSERT_EQ(m_matcher->MatchAnyWithMask(urls, &matched, &matchedUrl, &mask), oxa::result::Ok);
        EXPECT_FALSE(matched);
        EXPECT_EQ(matchedUrl.view(), u"unchanged");
        EXPECT_EQ(mask.view(), u"unchanged");
        matched = true;
        ASSERT_EQ(m_matcher->MatchAny(urls, &matched), oxa::result::Ok);
        EXPECT_FALSE(matched);
    }
}

TEST_F(UrlTest, CreatingAMatcherNeedsAnEmptyOut)
{
    const auto masks = Texts({u"example.com"});
    EXPECT_EQ(m_matchers->CreateUrlMatcher(masks, true, nullptr), ContractViolation);
    EXPECT_EQ(m_matchers->CreateUrlMatcherFromDescriptions({}, nullptr), ContractViolation);

    const auto held = Matcher({u"example.org"});
    IUrlMatcher* out = held.Get();
    const auto blocks = m_host.allocator.LiveBlocks();
    EXPECT_EQ(m_matchers->CreateUrlMatcher(masks, true, &out), ContractViolation);
    EXPECT_EQ(m_matchers->CreateUrlMatcherFromDescriptions({}, &out), ContractViolation);
    EXPECT_EQ(out, held.Get());
    EXPECT_EQ(m_host.allocator.LiveBlocks(), blocks) << "no matcher was made";

    bool matched = false;
    ASSERT_EQ(held->Match(Text(u"http://example.org/"), &matched), oxa::result::Ok);
    EXPECT_TRUE(matched) << "the matcher held is still the one it was";
}

TEST_F(UrlTest, MatcherSlotsNeedTheirOutputs)
{
    const auto matcher = Matcher({u"example.com"});
    const auto url = Text(u"http://example.com/");
    const auto urls = Texts({u"http://example.com/"});
    bool matched = false;
    oxa::string16_t text;
    EXPECT_EQ(matcher->GetMaskHostForm(nullptr), ContractViolation);
    EXPECT_EQ(matcher->Match(url, nullptr), ContractViolation);
    EXPECT_EQ(matcher->MatchWithMask(url, &matched, nullptr), ContractViolation);
    EXPECT_EQ(matcher->MatchAny(urls, nullptr), ContractViolation);
    EXPECT_EQ(matcher->MatchAnyWithMask(urls, &matched, nullptr, &text), ContractViolation);
    EXPECT_EQ(matcher->GetMatchedMasks(url, nullptr), ContractViolation);
}

TEST(UrlMatcherFactory, CannotBeCreatedWithoutTheNormalizationService)
{
    wz::host::CoreServices host;
    const auto factory = FactoryOf<wz::services::url_processing::UrlMatcherFactory>(&host.locator);
    oxa::objptr_t<IUrlMatcherFactory> matchers;
    EXPECT_EQ(factory->CreateInstance(&host.locator, IUrlMatcherFactory::Iid, matchers.ReceiveObject()),
              oxa::result::NotFound);
    EXPECT_FALSE(matchers);
    const auto records = host.tracer.Records();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, oxa::trace_level::Error);
    EXPECT_THAT(records[0].text, StartsWith("Exception during object construction: GetInterfaceException"));
    EXPECT_EQ(host.allocator.LiveBlocks(), 0U);
}

} // namespace
} // namespace wz::tests
