// The module's URL, public-suffix, drovan and ICU services, offered by the stand-in host as a host
// offers them and used through its locator, and the module's host resolver over the host's DNS.
#include "drovan/root.h"
#include "host/counting_allocator.h"
#include "host/dns.h"
#include "host/drovan.h"
#include "host/module.h"
#include "host/module_services.h"
#include "host/service_locator.h"
#include "host/tracer.h"
#include "host/url_normalization_service.h"
#include "host/url_text_normalizer.h"
#include "oxa/objptr.h"
#include "oxa/vector.h"
#include "wz/anti_malware/http_not_blocked_detect.h"
#include "wz/domain_public_suffix/domain_public_suffix.h"
#include "wz/drovan_adapter/drovan_adapter.h"
#include "wz/host_resolver/host_resolver.h"
#include "wz/icu/icu_initializer.h"
#include "wz/url_processing/url.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace url_processing = wz::services::url_processing;
using wz::host::DnsSide;

// The code for a suffix list that cannot be used, given both by an offer over an empty storage
// folder and by a refused update. The literal is unsigned, so the cast gives it the type of the
// answers it is compared with.
constexpr oxa::result_t BadDatabases = static_cast<oxa::result_t>(0x80000069U);
// The tracer level that WarningsTraced counts; it compares for equality, so a record of any other
// level, higher or lower, is not counted.
constexpr std::uint32_t Warning = 500;

// Keeps the order and the empty strings of the list, so that a test can hand the matcher factory
// an empty mask on purpose.
oxa::types::vector_t<oxa::string16_t> Texts(std::initializer_list<const char16_t*> texts)
{
    oxa::types::vector_t<oxa::string16_t> vector;
    for (const char16_t* text : texts) {
        vector.push_back(oxa::string16_t(text));
    }
    return vector;
}

// Copies the module's strings into standard ones, which the gmock matchers can compare with plain
// literals and print when they differ.
std::vector<std::string> Texts(const oxa::types::vector_t<oxa::string8_t>& texts)
{
    std::vector<std::string> result;
    for (const oxa::string8_t& text : texts) {
        result.emplace_back(text.view());
    }
    return result;
}

// The host's side, declared in the order that the services' lifetimes need: the module first,
// then the host's services, the locator, and what holds the module's objects.
class OfferedServices : public ::testing::Test
{
protected:
    // Publishes all that the module's objects ask of a host before a test creates the first of
    // them. It does not offer the module's own services: each test calls Offer itself, so that it
    // can first break the locator or choose another data folder.
    void SetUp() override
    {
        std::string reason;
        // A fatal failure here makes gtest skip the test's body, so no test runs against a module
        // that is not loaded.
        ASSERT_EQ(wz::host::Module::Load(WZ_MODULE_PATH, m_module, reason), oxa::result::Ok) << reason;
        m_locator = std::make_unique<wz::host::ServiceLocator>();
        m_locator->Publish<oxa::IAllocator>(&m_allocator);
        m_locator->Publish<oxa::ITracer>(&m_tracer);
        m_locator->Publish<app_core::IUrlTextNormalizer>(&m_textNormalizer);
        m_locator->Publish<app_core::IUrlNormalizationService>(&m_normalizationService);
        m_dns = wz::host::DnsServices::Offer(WZ_HOST_DATA_PATH, *m_locator);
        m_drovan = std::make_unique<wz::host::DrovanHost>(*m_locator);
    }

    // Offers the module's services over `dataFolder` and keeps them in m_services, which stays
    // null when the offer fails. The answer is returned rather than asserted, because some tests
    // expect a failure.
    oxa::result_t Offer(const fs::path& dataFolder)
    {
        const oxa::result_t offered =
            wz::host::ModuleServices::Offer(m_module, *m_locator, dataFolder, m_services, m_reason);
        // Holds for each offer, good or bad: a reason is given exactly when the offer fails.
        EXPECT_EQ(oxa::Succeeded(offered), m_reason.empty()) << m_reason;
        return offered;
    }

    // What the locator serves as I of class `classId`, or null.
    template <class I>
    oxa::objptr_t<I> Service(oxa::clsid_t classId = 0)
    {
        // With the default class 0 the tests ask for the interface alone; with a class id they
        // also check what it was published under. A failure becomes null, so that the tests of
        // failed offers can simply expect nothing there.
        oxa::objptr_t<I> service;
        if (oxa::Failed(m_locator->GetService(I::Iid, classId, service.ReceiveObject()))) {
            return nullptr;
        }
        return service;
    }

    // A new object of the module's class `classId`, as I, or null.
    template <class I>
    oxa::objptr_t<I> Create(oxa::clsid_t classId)
    {
        // Goes to the module's own factory and not to the locator's entries, so it works without
        // Offer and reaches classes such as the host resolver. The new object gets the fixture's
        // locator and finds the host's services through it.
        oxa::objptr_t<oxa::IObjectFactory> factory;
        oxa::objptr_t<I> object;
        // The order matters: the factory is dereferenced only after GetObjectFactory has
        // succeeded.
        if (oxa::Failed(m_module.GetObjectFactory(m_locator.get(), classId, factory.Receive())) ||
            oxa::Failed(factory->CreateInstance(m_locator.get(), I::Iid, object.ReceiveObject()))) {
            return nullptr;
        }
        return object;
    }

    // Lets every object of the module go, as a host does before it unloads the module.
    void Release()
    {
        // The services were offered through the locator, so they go before it, the same order in
        // which the members' destructors would run. A test must hold no pointer to a module object
        // of its own when it then expects CanUnload to be true.
        m_services.reset();
        m_locator.reset();
    }

    // Counts from SetUp on, so warnings traced by Offer would be included.
    std::size_t WarningsTraced() const
    {
        // Kept in a local so that both iterators below belong to the same sequence.
        const auto records = m_tracer.Records();
        return static_cast<std::size_t>(
            std::count_if(records.begin(), records.end(), [](const auto& record) { return record.level == Warning; }));
    }

    // Members are destroyed in reverse order, so being first keeps the library loaded until all
    // that may still call into it is gone.
    wz::host::Module m_module;
    wz::host::UrlTextNormalizer m_textNormalizer;
    wz::host::UrlNormalizationService m_normalizationService;
    // The locator is given the plain address of this and of the other host objects here, so they
    // must stay declared before it.
    wz::host::CountingAllocator m_allocator;
    wz::host::Tracer m_tracer;
    std::unique_ptr<wz::host::DnsServices> m_dns;
    // Made after the locator, which it publishes its services in, and left until the end.
    std::unique_ptr<wz::host::DrovanHost> m_drovan;
    // Declared after the host's services and before m_services: it is destroyed while the former
    // still exist and after the latter has let the module's objects go.
    std::unique_ptr<wz::host::ServiceLocator> m_locator;
    std::unique_ptr<wz::host::ModuleServices> m_services;
    // Filled by Offer alone; SetUp reports a failed load through a reason of its own.
    std::string m_reason;
};

TEST_F(OfferedServices, PublishesTheSixInterfacesUnderTheirClasses)
{
    ASSERT_EQ(Offer(WZ_HOST_DATA_PATH), oxa::result::Ok);
    const auto icu = Service<wz::icu::IIcuInitializer>(wz::icu::IcuInitializerClassId);
    ASSERT_TRUE(icu);
    EXPECT_EQ(icu->Initialize(), oxa::result::Ok);
    EXPECT_TRUE(Service<wz::anti_malware::IAntiMalwareHttpNotBlockedDetect>(wz::DrovanAdapterClassId));
    EXPECT_TRUE(Service<url_processing::IUrlFactory>(url_processing::UrlFactoryClassId));
    EXPECT_TRUE(Service<url_processing::IUrlMatcherFactory>(url_processing::UrlMatcherFactoryClassId));
    const auto primaryDomains = Service<wz::IPrimaryDomainGetter>(wz::DomainPublicSuffixClassId);
    const auto publicSuffixes = Service<wz::IDomainPublicSuffix>(wz::DomainPublicSuffixClassId);
    ASSERT_TRUE(primaryDomains);
    ASSERT_TRUE(publicSuffixes);

    oxa::objptr_t<wz::IPrimaryDomainGetter> first;
    // Interface id 0 answers the primary-domain getter here. The two published pointers have
    // different types, so identity is checked by going from one interface to the other and
    // comparing like with like.
    ASSERT_EQ(publicSuffixes->QueryInterface(0, first.ReceiveObject()), oxa::result::Ok);
    EXPECT_EQ(first, primaryDomains) << "one service behind both";
}

TEST_F(OfferedServices, MatchUrlsThroughTheMatcherFactory)
{
    ASSERT_EQ(Offer(WZ_HOST_DATA_PATH), oxa::result::Ok);
    const auto urls = Service<url_processing::IUrlFactory>();
    const auto matchers = Service<url_processing::IUrlMatcherFactory>();
    ASSERT_TRUE(urls && matchers);

    oxa::objptr_t<url_processing::IUrlMatcher> matcher;
    // The empty mask does not fail the call: the matcher is made from the two masks that remain.
    ASSERT_EQ(matchers->CreateUrlMatcher(Texts({u"", u"example.com", u"shop.example.com"}), true, matcher.Receive()),
              oxa::result::Ok);
    ASSERT_TRUE(matcher);
    // The count covers the offer too, so this also shows that offering the services traced no
    // warning.
    EXPECT_EQ(WarningsTraced(), 2U) << "the empty mask is left out, with two warnings";

    oxa::objptr_t<url_processing::IUrl> url;
    ASSERT_EQ(urls->CreateUrl(u"http://shop.example.com/", url.Receive()), oxa::result::Ok);
    bool matched = false;
    oxa::string16_t mask;
    ASSERT_EQ(url->MatchWithMask(matcher.Get(), &matched, &mask), oxa::result::Ok);
    EXPECT_TRUE(matched);
    // Both masks cover shop.example.com, but this call names a single one, and it is the wider.
    // GetMatchedMasks below gives both.
    EXPECT_EQ(mask.view(), u"example.com");

    oxa::string16_t normalized;
    ASSERT_EQ(url->GetNormalizedUrl(&normalized), oxa::result::Ok);
    EXPECT_EQ(normalized.view(), u"http://shop.example.com/") << "a canonical request URL stays as it is";
    oxa::types::vector_t<oxa::string16_t> masks;
    ASSERT_EQ(matcher->GetMatchedMasks(normalized, &masks), oxa::result::Ok);
    ASSERT_EQ(masks.size(), 2U);
    EXPECT_EQ(masks[0].view(), u"example.com");
    EXPECT_EQ(masks[1].view(), u"shop.example.com");

    // Starts as true so that a failed match that wrote "no match" would show. The URL's IPv6
    // bracket is never closed, which makes the call fail instead of answering false.
    bool untouched = true;
    EXPECT_EQ(matcher->Match(u"http://[::1", &untouched), oxa::result::UnknownException);
    EXPECT_TRUE(untouched);
}

TEST_F(OfferedServices, ResolveNamesFromTheHostsTableThroughTheModulesResolver)
{
    // No Offer comes before this: the resolver needs just the host's DNS that SetUp published.
    const auto resolver = Create<wz::services::IHostResolver>(wz::services::HostResolverClassId);
    ASSERT_TRUE(resolver);
    oxa::types::vector_t<oxa::string8_t> answer;
    ASSERT_EQ(resolver->Lookup("static.example.org", &answer), oxa::result::Ok);
    EXPECT_THAT(Texts(answer), ::testing::ElementsAre("192.0.2.10", "192.0.2.11"));
    ASSERT_EQ(resolver->ReverseLookup("198.51.100.20", &answer), oxa::result::Ok);
    EXPECT_THAT(Texts(answer), ::testing::ElementsAre("ads.example.net"));
    // The vector still holds the name from the reverse lookup, so the empty result shows that the
    // call replaces its content. An unknown name is a success with no answers, not an error.
    ASSERT_EQ(resolver->Lookup("unknown.example.org", &answer), oxa::result::Ok);
    EXPECT_THAT(answer, ::testing::IsEmpty());
}

TEST_F(OfferedServices, MatchResolvedUrlsByAddressAndByName)
{
    ASSERT_EQ(Offer(WZ_HOST_DATA_PATH), oxa::result::Ok);
    const auto urls = Service<url_processing::IUrlFactory>();
    const auto matchers = Service<url_processing::IUrlMatcherFactory>();
    const auto resolver = Create<wz::services::IHostResolver>(wz::services::HostResolverClassId);
    ASSERT_TRUE(urls && matchers && resolver);
    const auto matcherOf = [&](const char16_t* mask) {
        oxa::objptr_t<url_processing::IUrlMatcher> matcher;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a lambda that returns one.
        EXPECT_EQ(matchers->CreateUrlMatcher(Texts({mask}), true, matcher.Receive()), oxa::result::Ok);
        return matcher;
    };
    const auto matches = [](url_processing::IUrl& url, url_processing::IUrlMatcher& matcher) {
        bool matched = false;
        EXPECT_EQ(url.Match(&matcher, &matched), oxa::result::Ok);
        return matched;
    };

    oxa::objptr_t<url_processing::IUrl> byName;
    ASSERT_EQ(urls->CreateResolvedUrl(u"http://www.example.org/a", resolver.Get(), byName.Receive()), oxa::result::Ok);
    const auto byAddress = matcherOf(u"192.0.2.10");
    EXPECT_TRUE(matches(*byName, *byAddress));
    EXPECT_EQ(m_dns->CacheLookups(DnsSide::Forward), 1U);
    EXPECT_TRUE(matches(*byName, *byAddress));
    // The count stays at 1, so the URL keeps its answer itself and does not even go back to the
    // host's cache.
    EXPECT_EQ(m_dns->CacheLookups(DnsSide::Forward), 1U) << "a second match asks no resolver";
    EXPECT_EQ(m_dns->TableLookups(DnsSide::Forward), 1U);

    // The opposite way: the URL holds an address and the mask a name, so this match costs a
    // reverse lookup, which is counted apart from the forward ones.
    oxa::objptr_t<url_processing::IUrl> address;
    ASSERT_EQ(urls->CreateResolvedUrl(u"http://192.0.2.10/a", resolver.Get(), address.Receive()), oxa::result::Ok);
    const auto byDomain = matcherOf(u"example.org");
    EXPECT_TRUE(matches(*address, *byDomain));
    EXPECT_EQ(m_dns->TableLookups(DnsSide::Reverse), 1U);

    // The control: the same address and the same matcher, but a URL made without a resolver.
    oxa::objptr_t<url_processing::IUrl> plain;
    ASSERT_EQ(urls->CreateUrl(u"http://192.0.2.10/a", plain.Receive()), oxa::result::Ok);
    EXPECT_FALSE(matches(*plain, *byDomain)) << "only DNS puts the address under the name";
}

TEST_F(OfferedServices, GivePrimaryDomainsFromTheHostsListAndFollowItsUpdates)
{
    ASSERT_EQ(Offer(WZ_HOST_DATA_PATH), oxa::result::Ok);
    const auto primaryDomains = Service<wz::IPrimaryDomainGetter>();
    const auto publicSuffixes = Service<wz::IDomainPublicSuffix>();
    ASSERT_TRUE(primaryDomains && publicSuffixes);
    const auto primaryDomainOf = [&](const char16_t* url) {
        oxa::string16_t domain;
        EXPECT_EQ(primaryDomains->GetPrimaryDomain(url, &domain), oxa::result::Ok);
        // Copied, because a view into `domain` would dangle once the lambda returns.
        return std::u16string(domain.view());
    };
    // The primary domain is the public suffix and one label more: co.uk is the suffix, so
    // `example` is added and `shop` is dropped.
    EXPECT_EQ(primaryDomainOf(u"http://shop.example.co.uk/"), u"example.co.uk");
    // A bare host without a scheme is accepted, and the answer stays in Unicode. The suffix is
    // 公司.cn, so the name is already its own primary domain.
    EXPECT_EQ(primaryDomainOf(u"www.食狮.公司.cn"), u"食狮.公司.cn");
    bool isPublicSuffix = false;
    ASSERT_EQ(publicSuffixes->IsPublicSuffix("co.uk", &isPublicSuffix), oxa::result::Ok);
    EXPECT_TRUE(isPublicSuffix);

    const fs::path update = fs::path(::testing::TempDir()) / "module_services_update";
    fs::create_directories(update);
    // The file has the name of the list in the data folder but lies directly in the folder given
    // to Update. The temporary stream is closed at the end of the statement, so the content is on
    // disk before the update reads it. A list of this one wildcard rule is refused.
    std::ofstream(update / "dps0001.txt", std::ios::binary) << "*.ck\n";
    const wz::host::StorageUpdate refused = m_services->SuffixLists().Update(update);
    EXPECT_EQ(refused.verified, BadDatabases);
    EXPECT_FALSE(refused.committed);
    // The refused list has changed nothing: co.uk is still a suffix.
    EXPECT_EQ(primaryDomainOf(u"http://shop.example.co.uk/"), u"example.co.uk");

    std::ofstream(update / "dps0001.txt", std::ios::binary) << "uk\n";
    const wz::host::StorageUpdate accepted = m_services->SuffixLists().Update(update);
    EXPECT_EQ(accepted.verified, oxa::result::Ok);
    EXPECT_TRUE(accepted.committed);
    EXPECT_EQ(accepted.finished, oxa::result::Ok);
    // Now `uk` is the only suffix, so one label more gives co.uk. The getter was fetched before
    // the update, so a service already handed out follows it, and the new list replaces the old
    // one instead of adding to it.
    EXPECT_EQ(primaryDomainOf(u"http://shop.example.co.uk/"), u"co.uk");
    fs::remove_all(update);
}

TEST_F(OfferedServices, ReportDetectionsThatReachedTheClientToTheHost)
{
    ASSERT_EQ(Offer(WZ_HOST_DATA_PATH), oxa::result::Ok);
    const auto notBlockedDetects = Service<wz::anti_malware::IAntiMalwareHttpNotBlockedDetect>();
    ASSERT_TRUE(notBlockedDetects);
    EXPECT_EQ(notBlockedDetects->OnNotBlockedDetect(u"http://malware.example.com/"), oxa::result::Ok);
    const auto sent = m_drovan->Sent();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].messageClass, 0x57701BA6U);
    EXPECT_EQ(sent[0].messageId, 0U);
    EXPECT_EQ(sent[0].typeId, 0xBF870D00U);
    // Fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(sent[0].texts.empty());
    EXPECT_EQ(sent[0].texts.back(), u"http://malware.example.com/");
    // The ask-action's words end the numbers: three, the two late-detection words, then four.
    const std::vector<std::uint64_t>& numbers = sent[0].numbers;
    // Nine is three, two and four. Counted from the end, the two words lie at end - 6 and end - 5;
    // with exactly nine numbers these are indices 3 and 4. Counting from the end leaves the
    // numbers before them free to vary.
    ASSERT_GE(numbers.size(), 9U);
    EXPECT_THAT(std::vector<std::uint64_t>(numbers.end() - 6, numbers.end() - 4), ::testing::ElementsAre(512, 512))
        << "the late-detection words";
    EXPECT_EQ(m_drovan->LiveBlocks(), 0U);
}

TEST_F(OfferedServices, PublishNothingWithoutTheDrovanRoot)
{
    // SetUp has already published the root, so the locator is told to refuse it. The offer passes
    // that code on unchanged.
    m_locator->Fail(drovan::IDrovanRootProvider::Iid, oxa::result::NotFound);
    EXPECT_EQ(Offer(WZ_HOST_DATA_PATH), oxa::result::NotFound);
    EXPECT_THAT(m_reason, ::testing::HasSubstr("drovan adapter (class 0x90A11A59)"));
    EXPECT_FALSE(m_services);
    // The URL factory is missing too, not just the adapter that failed: an offer publishes
    // everything or nothing.
    EXPECT_FALSE(Service<url_processing::IUrlFactory>());
    EXPECT_FALSE(Service<wz::anti_malware::IAntiMalwareHttpNotBlockedDetect>());
    EXPECT_TRUE(m_module.CanUnload());
}

TEST_F(OfferedServices, PublishNothingWithoutUsableLists)
{
    const fs::path empty = fs::path(::testing::TempDir()) / "module_services_empty";
    // The storage folder exists but holds no list, so the offer gets as far as SetStorage and
    // fails there.
    fs::create_directories(empty / "storage");
    EXPECT_EQ(Offer(empty), BadDatabases);
    EXPECT_THAT(m_reason, ::testing::HasSubstr("SetStorage answered 0x80000069"));
    EXPECT_FALSE(m_services);
    EXPECT_FALSE(Service<url_processing::IUrlFactory>());
    EXPECT_FALSE(Service<url_processing::IUrlMatcherFactory>());
    EXPECT_FALSE(Service<wz::IPrimaryDomainGetter>());
    EXPECT_FALSE(Service<wz::IDomainPublicSuffix>());
    EXPECT_FALSE(Service<wz::anti_malware::IAntiMalwareHttpNotBlockedDetect>());
    EXPECT_TRUE(m_module.CanUnload()) << "what was made is gone again";
    // Reached while the locator is still alive, so the failed offer has cleaned up after itself
    // without waiting for Release.
    EXPECT_EQ(m_allocator.LiveBlocks(), 0U);
    fs::remove_all(empty);
}

TEST_F(OfferedServices, LetTheModuleUnloadOnceTheHostReleasesThem)
{
    ASSERT_EQ(Offer(WZ_HOST_DATA_PATH), oxa::result::Ok);
    // Shows that the two checks after Release can fail: while the services are offered, the module
    // is in use and holds memory.
    EXPECT_FALSE(m_module.CanUnload());
    EXPECT_GT(m_allocator.LiveBlocks(), 0U);

    Release();
    EXPECT_TRUE(m_module.CanUnload());
    EXPECT_EQ(m_allocator.LiveBlocks(), 0U);
    EXPECT_EQ(m_allocator.ForeignFrees(), 0U);
    // These objects are members of the fixture, so no count frees them; a count above zero would
    // mean that someone still holds a pointer to one.
    EXPECT_EQ(m_allocator.References(), 0);
    EXPECT_EQ(m_tracer.References(), 0);
    EXPECT_EQ(m_textNormalizer.References(), 0);
    EXPECT_EQ(m_normalizationService.References(), 0);
    EXPECT_TRUE(m_module.Unload());
}

} // namespace
