#include "url_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace wz::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr const char* CacheMethod = "wz::services::url_processing::ResolvedUrl::TryInitializeResolvedUrlsCache";

std::string Traced(const char* detail)
{
    return std::string(CacheMethod) + detail;
}

class ResolvedUrlTest : public UrlTest
{
protected:
    void SetUp() override
    {
        UrlTest::SetUp();
        m_resolver.addresses["www.example.org"] = {"192.0.2.10"};
        m_resolver.names["192.0.2.10"] = {"www.example.org"};
    }

    // Whether `url` matches `matcher`, and with which mask; both slots must agree.
    std::pair<bool, std::u16string> MatchWithMask(IUrl& url, IUrlMatcher& matcher)
    {
        bool matched = false;
        oxa::string16_t mask;
        EXPECT_EQ(url.MatchWithMask(&matcher, &matched, &mask), oxa::result::Ok);
        return {matched, std::u16string(mask.view())};
    }

    bool Match(IUrl& url, IUrlMatcher& matcher)
    {
        bool matched = false;
        EXPECT_EQ(url.Match(&matcher, &matched), oxa::result::Ok);
        return matched;
    }

    TableResolver m_resolver;
};

TEST_F(ResolvedUrlTest, ANameMatchesAMaskOfItsAddressAndAsksDnsOnce)
{
    const auto url = Resolved(u"http://www.example.org/a", &m_resolver);
    const auto byAddress = Matcher({u"192.0.2.10"});
    EXPECT_THAT(m_resolver.lookups, IsEmpty()) << "nothing is resolved before a match needs it";

    EXPECT_EQ(MatchWithMask(*url, *byAddress), std::make_pair(true, std::u16string(u"192.0.2.10")));
    EXPECT_TRUE(Match(*url, *byAddress));
    EXPECT_FALSE(Match(*url, *Matcher({u"192.0.2.11"})));
    EXPECT_THAT(m_resolver.lookups, ElementsAre("www.example.org"));
    EXPECT_THAT(m_resolver.reverseLookups, IsEmpty());

    EXPECT_THAT(Records(oxa::trace_level::Info),
                ElementsAre(Traced(": Resolve host www.example.org..."),
                            Traced(": Host www.example.org resolved to { 192.0.2.10 }")));
}

TEST_F(ResolvedUrlTest, AnAddressMatchesAMaskOfItsNameWithItsOwnSchemePortAndPath)
{
    m_resolver.names["192.0.2.10"] = {"a.example.net", "www.example.org"};
    const auto url = Resolved(u"https://192.0.2.10:8443/p?q=1", &m_resolver);

    EXPECT_TRUE(Match(*url, *Matcher({u"example.org"})));
    EXPECT_TRUE(Match(*url, *Matcher({u"https://www.example.org:8443/p*"}, false)));
    EXPECT_FALSE(Match(*url, *Matcher({u"http://www.example.org/p*"}, false)));
    EXPECT_FALSE(Match(*url, *Matcher({u"www.example.org:443"}, false)));
    EXPECT_FALSE(Match(*url, *Matcher({u"www.example.org/q*"}, false)));
    EXPECT_THAT(m_resolver.reverseLookups, ElementsAre("192.0.2.10"));
    EXPECT_THAT(m_resolver.lookups, IsEmpty());
    EXPECT_THAT(Records(oxa::trace_level::Info),
                ElementsAre(Traced(": Resolve host 192.0.2.10..."),
                            Traced(": Host 192.0.2.10 resolved to { a.example.net, www.example.org }")));
}

struct DirectCase
{
    const char* name;
    std::u16string_view url;
    std::u16string_view mask;
    bool matches;
};

void PrintTo(const DirectCase& test, std::ostream* out)
{
    *out << test.name;
}

class MatchedDirectly : public ResolvedUrlTest, public ::testing::WithParamInterface<DirectCase>
{};

TEST_P(MatchedDirectly, AsksNoDns)
{
    const auto& [name, text, mask, matches] = GetParam();
    const auto url = Resolved(text, &m_resolver);
    const auto matcher = Matcher({mask});
    EXPECT_EQ(Match(*url, *matcher), matches);
    EXPECT_EQ(MatchWithMask(*url, *matcher), std::make_pair(matches, std::u16string(matches ? mask : u"")));
    EXPECT_EQ(m_resolver.Calls(), 0U);
}

// The matcher compares exactly: a URL that is not written canonically matches only in the form
// that the host gives it.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchedDirectly,
    ::testing::Values(DirectCase{"NameAgainstNames", u"http://www.example.org/", u"example.net", false},
                      DirectCase{"AddressAgainstAddresses", u"http://192.0.2.10/", u"192.0.2.11", false},
                      DirectCase{"NameAgainstAnyHost", u"http://www.example.org/", u"*/x", false},
                      DirectCase{"AddressAgainstAnyHost", u"http://192.0.2.10/", u"*/x", false},
                      DirectCase{"NameAgainstAWildcardHostThatMatchesIt", u"http://www.example.org/", u"*.org", true},
                      DirectCase{"NonCanonicalNameAgainstNames", u"HTTP://WWW.Example.ORG./a", u"example.org", true},
                      DirectCase{"NonCanonicalNameAgainstAWildcardHost", u"HTTP://WWW.Example.ORG./a", u"*.org", true},
                      DirectCase{"NonCanonicalAddressAgainstAddresses", u"HTTP://192.0.2.10./a", u"192.0.2.10", true}),
    [](const auto& test) { return test.param.name; });

struct HostKindCase
{
    const char* name;
    std::u16string_view url;
    bool byAddress;
};

void PrintTo(const HostKindCase& test, std::ostream* out)
{
    *out << test.name;
}

class HostKind : public ResolvedUrlTest, public ::testing::WithParamInterface<HostKindCase>
{};

// Against name masks only an address is resolved, and only the parts of a dotted quad make one.
TEST_P(HostKind, DecidesWhetherNameMasksNeedAReverseLookup)
{
    const auto url = Resolved(GetParam().url, &m_resolver);
    EXPECT_FALSE(Match(*url, *Matcher({u"example.net"})));
    EXPECT_EQ(m_resolver.reverseLookups.size(), GetParam().byAddress ? 1U : 0U);
    EXPECT_THAT(m_resolver.lookups, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, HostKind,
                         ::testing::Values(HostKindCase{"DottedQuad", u"http://10.0.0.1/", true},
                                           HostKindCase{"TwoGroups", u"http://192.168/", true},
                                           HostKindCase{"GroupAbove255", u"http://10.0.0.256/", false},
                                           HostKindCase{"LeadingDot", u"http://.10.0.0.1/", false},
                                           HostKindCase{"EmptyGroup", u"http://10..0.1/", false},
                                           HostKindCase{"HexGroup", u"http://0x10.1.1.1/", false},
                                           HostKindCase{"FourDigits", u"http://1234.1.1.1/", false}),
                         [](const auto& test) { return test.param.name; });

// The host's answer is no canonical name, but the URL rebuilt from it is.
TEST_F(ResolvedUrlTest, MatchesTheUrlsRebuiltFromTheAnswersInTheirCanonicalForm)
{
    m_resolver.names["192.0.2.10"] = {"WWW.Example.ORG."};
    const auto url = Resolved(u"http://192.0.2.10/a", &m_resolver);
    EXPECT_EQ(MatchWithMask(*url, *Matcher({u"www.example.org/a"}, false)),
              std::make_pair(true, std::u16string(u"www.example.org/a")));
    EXPECT_TRUE(Match(*url, *Matcher({u"http://www.example.org/a"}, false)));
    EXPECT_THAT(m_resolver.reverseLookups, ElementsAre("192.0.2.10"));
    EXPECT_THAT(Records(oxa::trace_level::Info),
                ElementsAre(Traced(": Resolve host 192.0.2.10..."),
                            Traced(": Host 192.0.2.10 resolved to { WWW.Example.ORG. }")));
}

TEST_F(ResolvedUrlTest, MixedMasksResolveOnlyWhenTheUrlAsItIsFails)
{
    const auto url = Resolved(u"http://www.example.org/a", &m_resolver);
    const auto mixed = Matcher({u"198.51.100.1", u"www.example.org", u"192.0.2.10"});
    EXPECT_EQ(MatchWithMask(*url, *mixed), std::make_pair(true, std::u16string(u"www.example.org")));
    EXPECT_EQ(m_resolver.Calls(), 0U);

    const auto other = Matcher({u"example.net", u"192.0.2.10"});
    EXPECT_EQ(MatchWithMask(*url, *other), std::make_pair(true, std::u16string(u"192.0.2.10")));
    EXPECT_THAT(m_resolver.lookups, ElementsAre("www.example.org"));
}

TEST_F(ResolvedUrlTest, GivesTheRawTextOfTheMaskThatMatchedTheResolvedUrl)
{
    const auto url = Resolved(u"http://192.0.2.10/a", &m_resolver);
    EXPECT_EQ(MatchWithMask(*url, *Matcher({u"Example.NET", u"WWW.Example.ORG/A", u"WWW.Example.ORG"})),
              std::make_pair(true, std::u16string(u"WWW.Example.ORG")));
}

TEST_F(ResolvedUrlTest, KeepsTheSlotsOfAPlainUrl)
{
    const auto url = Resolved(u"HTTP://WWW.Example.ORG/A", &m_resolver);
    oxa::string16_t text;
    ASSERT_EQ(url->GetRawUrl(&text), oxa::result::Ok);
    EXPECT_EQ(text.view(), u"HTTP://WWW.Example.ORG/A");
    ASSERT_EQ(url->GetNormalizedUrl(&text), oxa::result::Ok);
    EXPECT_EQ(text.view(), u"http://www.example.org/A");
    UrlComponentTexts parts;
    ASSERT_EQ(url->GetComponents(&parts), oxa::result::Ok);
    EXPECT_EQ(parts.host.view(), u"www.example.org");
    EXPECT_EQ(parts.path.view(), u"A");
}

struct FailedLookupCase
{
    const char* name;
    std::u16string_view url;
    std::u16string_view mask;
    const char* record;
};

void PrintTo(const FailedLookupCase& test, std::ostream* out)
{
    *out << test.name;
}

class FailedLookup : public ResolvedUrlTest, public ::testing::WithParamInterface<FailedLookupCase>
{};

TEST_P(FailedLookup, WritesOneErrorAndIsNotTriedAgain)
{
    m_resolver.failure = oxa::result::NotFound;
    const auto url = Resolved(GetParam().url, &m_resolver);
    const auto matcher = Matcher({GetParam().mask});
    EXPECT_FALSE(Match(*url, *matcher));
    EXPECT_EQ(MatchWithMask(*url, *matcher), std::make_pair(false, std::u16string()));
    EXPECT_EQ(m_resolver.Calls(), 1U);
    EXPECT_THAT(Records(oxa::trace_level::Error), ElementsAre(Traced(GetParam().record)));
    EXPECT_EQ(Records(oxa::trace_level::Info).size(), 1U) << "only the attempt";
}

INSTANTIATE_TEST_SUITE_P(Table, FailedLookup,
                         ::testing::Values(FailedLookupCase{"Lookup", u"http://www.example.org/", u"192.0.2.10",
                                                            ": Lookup failed with error -2147483572"},
                                           FailedLookupCase{"ReverseLookup", u"http://192.0.2.10/", u"example.org",
                                                            ": ReverseLookup failed with error -2147483572"}),
                         [](const auto& test) { return test.param.name; });

TEST_F(ResolvedUrlTest, ANameWithoutAddressesMatchesNothingByAddress)
{
    const auto url = Resolved(u"http://unknown.example.org/", &m_resolver);
    EXPECT_FALSE(Match(*url, *Matcher({u"192.0.2.10"})));
    EXPECT_FALSE(Match(*url, *Matcher({u"192.0.2.10"})));
    EXPECT_EQ(m_resolver.Calls(), 1U);
    EXPECT_THAT(Records(oxa::trace_level::Info), ElementsAre(Traced(": Resolve host unknown.example.org..."),
                                                             Traced(": Host unknown.example.org resolved to {  }")));
}

TEST_F(ResolvedUrlTest, AnAnswerThatMakesNoUrlFailsTheMatchAndLeavesNothingCached)
{
    m_resolver.addresses["www.example.org"] = {"192.0.2.10", "192.0.2.66"};
    m_normalization.Refuse("http://192.0.2.66/a", oxa::result::AccessDenied);
    const auto url = Resolved(u"http://www.example.org/a", &m_resolver);
    const auto matcher = Matcher({u"192.0.2.10"});

    bool matched = true;
    EXPECT_EQ(url->Match(matcher.Get(), &matched), oxa::result::AccessDenied);
    EXPECT_TRUE(matched) << "unwritten";
    EXPECT_FALSE(Match(*url, *matcher)) << "the answer that made a URL is not kept either";
    EXPECT_EQ(m_resolver.Calls(), 1U);
}

TEST_F(ResolvedUrlTest, WithoutAResolverOnlyMatchesThatNeedNoDnsWork)
{
    const auto url = Resolved(u"http://www.example.org/a", nullptr);
    EXPECT_TRUE(Match(*url, *Matcher({u"example.org"})));
    EXPECT_TRUE(Match(*url, *Matcher({u"192.0.2.10", u"example.org"})));

    for (const auto& masks : {Matcher({u"192.0.2.10"}), Matcher({u"192.0.2.10", u"example.net"})}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool matched = true;
            oxa::string16_t mask(u"unchanged");
            EXPECT_EQ(url->Match(masks.Get(), &matched), oxa::result::UnknownException);
            EXPECT_EQ(url->MatchWithMask(masks.Get(), &matched, &mask), oxa::result::UnknownException);
            EXPECT_TRUE(matched);
            EXPECT_EQ(mask.view(), u"unchanged");
        }
    }
    EXPECT_THAT(Records(oxa::trace_level::Info), IsEmpty()) << "no resolution was attempted";
    const auto errors = Records(oxa::trace_level::Error);
    ASSERT_EQ(errors.size(), 8U);
    EXPECT_THAT(errors[0], StartsWith("CheckFailedException"));
}

TEST_F(ResolvedUrlTest, SlotsNeedTheMatcherAndTheirOutputs)
{
    const auto url = Resolved(u"http://www.example.org/a", &m_resolver);
    const auto matcher = Matcher({u"example.org"});
    bool matched = false;
    oxa::string16_t mask;
    EXPECT_EQ(url->Match(nullptr, &matched), oxa::result::UnknownException);
    EXPECT_EQ(url->Match(matcher.Get(), nullptr), oxa::result::UnknownException);
    EXPECT_EQ(url->MatchWithMask(nullptr, &matched, &mask), oxa::result::UnknownException);
    EXPECT_EQ(url->MatchWithMask(matcher.Get(), &matched, nullptr), oxa::result::UnknownException);
}

} // namespace
} // namespace wz::tests
