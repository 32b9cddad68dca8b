#include "services/url_processing/url_factory.h"
#include "url_test_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::tests {
namespace {

using ::testing::ElementsAre;

constexpr oxa::result_t ContractViolation = oxa::result::UnknownException;

std::vector<std::u16string> Parts(const UrlComponentTexts& parts)
{
    return {std::u16string(parts.scheme.view()),   std::u16string(parts.user.view()),
            std::u16string(parts.password.view()), std::u16string(parts.host.view()),
            std::u16string(parts.port.view()),     std::u16string(parts.path.view()),
            std::u16string(parts.query.view()),    std::u16string(parts.fragment.view())};
}

TEST_F(UrlTest, KeepsTheRawTextAndGivesTheHostsCanonicalFormInParts)
{
    const std::u16string_view raw = u"HTTP://User:Pass@WWW.B\u00DCCHER.Example.:8080/A%2F/b?Q=1#Top";
    const auto url = Url(raw);

    oxa::string16_t text;
    ASSERT_EQ(url->GetRawUrl(&text), oxa::result::Ok);
    EXPECT_EQ(text.view(), raw);
    ASSERT_EQ(url->GetNormalizedUrl(&text), oxa::result::Ok);
    EXPECT_EQ(text.view(), u"http://User:Pass@www.xn--bcher-kva.example:8080/A%2F/b?Q=1#Top");
    UrlComponentTexts parts;
    ASSERT_EQ(url->GetComponents(&parts), oxa::result::Ok);
    EXPECT_THAT(Parts(parts), ElementsAre(u"http", u"User", u"Pass", u"www.xn--bcher-kva.example", u"8080", u"A%2F/b",
                                          u"Q=1", u"Top"));
}

TEST_F(UrlTest, AMissingPartIsAnEmptyOne)
{
    UrlComponentTexts parts;
    parts.port = Text(u"left over");
    ASSERT_EQ(Url(u"example.com")->GetComponents(&parts), oxa::result::Ok);
    EXPECT_THAT(Parts(parts), ElementsAre(u"", u"", u"", u"example.com", u"", u"", u"", u""));
}

TEST_F(UrlTest, ComposesAUrlFromItsPartsWithoutDelimitersOfEmptyOnes)
{
    UrlComponentTexts parts;
    parts.scheme = Text(u"https");
    parts.host = Text(u"Shop.Example.com");
    parts.path = Text(u"cart");
    oxa::objptr_t<IUrl> url;
    ASSERT_EQ(m_urls->CreateUrlFromComponents(parts, url.Receive()), oxa::result::Ok);
    oxa::string16_t text;
    ASSERT_EQ(url->GetRawUrl(&text), oxa::result::Ok);
    EXPECT_EQ(text.view(), u"https://Shop.Example.com/cart");
    ASSERT_EQ(url->GetNormalizedUrl(&text), oxa::result::Ok);
    EXPECT_EQ(text.view(), u"https://shop.example.com/cart");

    parts.user = Text(u"u");
    parts.password = Text(u"p");
    parts.port = Text(u"81");
    parts.query = Text(u"q");
    parts.fragment = Text(u"f");
    ASSERT_EQ(m_urls->CreateUrlFromComponents(parts, url.Receive()), oxa::result::Ok);
    ASSERT_EQ(url->GetRawUrl(&text), oxa::result::Ok);
    EXPECT_EQ(text.view(), u"https://u:p@Shop.Example.com:81/cart?q#f");
}

// Each creation slot, called with what would otherwise make a URL.
using Creation = std::function<oxa::result_t(IUrlFactory&, IUrl**)>;

std::vector<std::pair<std::string, Creation>> Creations()
{
    return {
        {"CreateUrl", [](IUrlFactory& urls, IUrl** out) { return urls.CreateUrl(Text(u"http://example.com/"), out); }},
        {"CreateUrlFromComponents",
         [](IUrlFactory& urls, IUrl** out) {
             UrlComponentTexts parts;
             parts.host = Text(u"example.com");
             return urls.CreateUrlFromComponents(parts, out);
         }},
        {"CreateResolvedUrl",
         [](IUrlFactory& urls, IUrl** out) {
             return urls.CreateResolvedUrl(Text(u"http://example.com/"), nullptr, out);
         }},
    };
}

TEST_F(UrlTest, EveryCreationNeedsAnOut)
{
    for (const auto& [name, create] : Creations()) {
        EXPECT_EQ(create(*m_urls, nullptr), ContractViolation) << name;
    }
}

TEST_F(UrlTest, ACreationThatFailsLeavesTheOutAlone)
{
    const auto held = Url(u"http://example.org/");
    IUrl* out = held.Get();
    EXPECT_EQ(m_urls->CreateUrl(Text(u""), &out), ContractViolation);
    EXPECT_EQ(m_urls->CreateUrlFromComponents({}, &out), ContractViolation);
    m_normalization.Refuse("http://refused.example.com/", oxa::result::NotFound);
    EXPECT_EQ(m_urls->CreateUrl(Text(u"http://refused.example.com/"), &out), oxa::result::NotFound)
        << "the service's own code";
    EXPECT_EQ(m_urls->CreateResolvedUrl(Text(u"http://refused.example.com/"), nullptr, &out), oxa::result::NotFound);
    EXPECT_EQ(m_urls->CreateUrl(Text(u"http://[::1"), &out), oxa::result::UnknownException);

    for (const auto& [name, create] : Creations()) {
        m_host.allocator.FailRequest(1);
        EXPECT_EQ(create(*m_urls, &out), oxa::result::OutOfMemory) << name;
    }
    EXPECT_EQ(out, held.Get());
    EXPECT_EQ(m_host.allocator.LiveBlocks(), 3U) << "the two factories and the URL held";
}

// The matcher compares exactly, so only the canonical text can match these masks.
TEST_F(UrlTest, AUrlHandsItsCanonicalTextToTheMatcher)
{
    const auto url = Url(u"HTTP://WWW.Example.COM./News/");
    const auto matcher = Matcher({u"example.com/News/", u"www.example.com"});
    bool matched = false;
    ASSERT_EQ(url->Match(matcher.Get(), &matched), oxa::result::Ok);
    EXPECT_TRUE(matched);
    matched = false;
    oxa::string16_t mask;
    ASSERT_EQ(url->MatchWithMask(matcher.Get(), &matched, &mask), oxa::result::Ok);
    EXPECT_TRUE(matched);
    EXPECT_EQ(mask.view(), u"example.com/News/");

    EXPECT_EQ(url->Match(nullptr, &matched), ContractViolation);
    EXPECT_EQ(url->MatchWithMask(nullptr, &matched, &mask), ContractViolation);
    EXPECT_EQ(url->Match(matcher.Get(), nullptr), ContractViolation) << "the matcher's own answer";
}

TEST_F(UrlTest, UrlSlotsNeedTheirOutputs)
{
    for (const auto& url : {Url(u"http://example.com/"), Resolved(u"http://example.com/", nullptr)}) {
        EXPECT_EQ(url->GetRawUrl(nullptr), ContractViolation);
        EXPECT_EQ(url->GetNormalizedUrl(nullptr), ContractViolation);
        EXPECT_EQ(url->GetComponents(nullptr), ContractViolation);
    }
}

TEST_F(UrlTest, EachObjectAnswersItsOwnInterfaceAndNoOther)
{
    const auto url = Url(u"http://example.com/");
    const auto resolved = Resolved(u"http://example.com/", nullptr);
    const auto matcher = Matcher({u"example.com"});
    const std::vector<std::pair<oxa::IObject*, oxa::iid_t>> objects{{m_urls.Get(), IUrlFactory::Iid},
                                                                    {m_matchers.Get(), IUrlMatcherFactory::Iid},
                                                                    {url.Get(), IUrl::Iid},
                                                                    {resolved.Get(), IUrl::Iid},
                                                                    {matcher.Get(), IUrlMatcher::Iid}};
    for (const auto& [object, iid] : objects) {
        for (const oxa::iid_t asked : {oxa::iid_t{0}, iid}) {
            void* found = nullptr;
            ASSERT_EQ(object->QueryInterface(asked, &found), oxa::result::Ok) << std::hex << iid;
            EXPECT_EQ(found, object);
            static_cast<oxa::IObject*>(found)->Release();
        }
        void* found = object;
        EXPECT_EQ(object->QueryInterface(oxa::IObjectFactory::Iid, &found), oxa::result::NoInterface);
        EXPECT_EQ(found, nullptr);
    }
}

struct MissingService
{
    const char* name;
    // What the locator answers for the service, with no service in any case; none: it has none.
    std::optional<oxa::result_t> answer;
    oxa::result_t expected;
};

void PrintTo(const MissingService& test, std::ostream* out)
{
    *out << test.name;
}

class UrlFactoryWithoutService : public ::testing::TestWithParam<MissingService>
{};

TEST_P(UrlFactoryWithoutService, FailsWithTheLocatorsCodeAndOneErrorRecord)
{
    wz::host::CoreServices host;
    if (const auto answer = GetParam().answer) {
        host.locator.Fail(app_core::IUrlNormalizationService::Iid, *answer);
    }
    const auto factory = FactoryOf<wz::services::url_processing::UrlFactory>(&host.locator);
    oxa::objptr_t<IUrlFactory> urls;
    EXPECT_EQ(factory->CreateInstance(&host.locator, IUrlFactory::Iid, urls.ReceiveObject()), GetParam().expected);
    EXPECT_FALSE(urls);
    EXPECT_THAT(host.tracer.Records(),
                ElementsAre(wz::host::TraceRecord{oxa::trace_level::Error,
                                                  "UrlFactory::FinalConstruct Can't get url normalizer interface"}));
    EXPECT_EQ(host.allocator.LiveBlocks(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlFactoryWithoutService,
    ::testing::Values(MissingService{"NotPublished", std::nullopt, oxa::result::NotFound},
                      MissingService{"LocatorFails", oxa::result::AccessDenied, oxa::result::AccessDenied},
                      MissingService{"LocatorSucceedsWithoutIt", oxa::result::Ok, oxa::result::NotFound}),
    [](const auto& test) { return test.param.name; });

} // namespace
} // namespace wz::tests
