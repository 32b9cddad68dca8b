// The host's DNS services: the factory provider, the resolvers made by its factories, and the
// cache that wraps them, driven through the interfaces the module uses.
#include "host/dns.h"
#include "host/host_config.h"
#include "host/service_locator.h"
#include "internal/oxa/object_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using wz::host::DnsServices;
using wz::host::DnsSide;
using wz::host::DnsStep;

wz::host::DnsTable Table()
{
    return {
        {"www.example.org", {"192.0.2.10"}},
        {"example.com", {"192.0.2.1", "2001:db8::1"}},
        {"static.example.org", {"192.0.2.11", "192.0.2.10"}},
    };
}

constexpr oxa::result_t HostFailure = static_cast<oxa::result_t>(0x80000221U);

std::vector<std::string> Texts(const oxa::types::vector_t<oxa::string8_t>& texts)
{
    std::vector<std::string> result;
    for (const oxa::string8_t& text : texts) {
        result.emplace_back(text.view());
    }
    return result;
}

std::vector<std::u16string> Texts(const oxa::types::vector_t<oxa::string16_t>& texts)
{
    std::vector<std::u16string> result;
    for (const oxa::string16_t& text : texts) {
        result.emplace_back(text.view());
    }
    return result;
}

// The object of the host's class `classId`, made through the provider's factory.
template <class I>
oxa::result_t Create(const DnsServices& dns, oxa::clsid_t classId, oxa::objptr_t<I>& out)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    if (const oxa::result_t found = dns.FactoryProvider()->GetObjectFactory(classId, factory.Receive());
        oxa::Failed(found)) {
        return found;
    }
    return factory->CreateInstance(nullptr, I::Iid, out.ReceiveObject());
}

oxa::objptr_t<dns::IForwardResolver> CachedResolver(const DnsServices& dns)
{
    oxa::objptr_t<dns::IForwardResolver> resolver;
    EXPECT_EQ(Create(dns, dns::ForwardResolverClassId, resolver), oxa::result::Ok);
    oxa::objptr_t<dns::IForwardResolver> cached;
    EXPECT_EQ(dns.Cache()->CreateCachedForwardResolver(resolver.Get(), cached.Receive()), oxa::result::Ok);
    return cached;
}

oxa::objptr_t<dns::IReverseLookuper> CachedLookuper(const DnsServices& dns)
{
    oxa::objptr_t<dns::IReverseLookuper> lookuper;
    EXPECT_EQ(Create(dns, dns::ReverseLookuperClassId, lookuper), oxa::result::Ok);
    oxa::objptr_t<dns::IReverseLookuper> cached;
    EXPECT_EQ(dns.Cache()->CreateCachedReverseLookuper(lookuper.Get(), cached.Receive()), oxa::result::Ok);
    return cached;
}

oxa::result_t Resolve(dns::IForwardResolver& resolver, const char16_t* host, std::vector<std::string>& addresses)
{
    const dns::ResolveOptions options{};
    oxa::types::vector_t<oxa::string8_t> found;
    const oxa::result_t result = resolver.Resolve(host, &options, &found);
    addresses = Texts(found);
    return result;
}

oxa::result_t Lookup(dns::IReverseLookuper& lookuper, const char* address, std::vector<std::u16string>& names)
{
    const dns::ResolveOptions options{};
    oxa::types::vector_t<oxa::string16_t> found;
    const oxa::result_t result = lookuper.Lookup(address, &options, &found);
    names = Texts(found);
    return result;
}

TEST(HostDnsProvider, MakesTheFactoriesOfTheTwoResolverClassesAndNoOther)
{
    const DnsServices dns(Table());
    oxa::objptr_t<dns::IForwardResolver> resolver;
    ASSERT_EQ(Create(dns, dns::ForwardResolverClassId, resolver), oxa::result::Ok);
    EXPECT_NE(oxa::query_interface_cast<dns::IResolverConfiguration>(resolver.Get()), nullptr);
    oxa::objptr_t<dns::IReverseLookuper> lookuper;
    ASSERT_EQ(Create(dns, dns::ReverseLookuperClassId, lookuper), oxa::result::Ok);
    EXPECT_NE(oxa::query_interface_cast<dns::IResolverConfiguration>(lookuper.Get()), nullptr);

    oxa::objptr_t<dns::IReverseLookuper> wrongInterface;
    EXPECT_EQ(Create(dns, dns::ForwardResolverClassId, wrongInterface), oxa::result::NoInterface);
    EXPECT_EQ(wrongInterface, nullptr);

    oxa::objptr_t<oxa::IObjectFactory> factory;
    EXPECT_EQ(dns.FactoryProvider()->GetObjectFactory(0x20FDAD7E, factory.Receive()), oxa::result::NotImplemented);
    EXPECT_EQ(factory, nullptr);
    EXPECT_EQ(dns.FactoryProvider()->Reserved3(), oxa::result::NotImplemented);
    EXPECT_EQ(dns.FactoryProvider()->Reserved4(), oxa::result::NotImplemented);
}

TEST(HostDnsProvider, MakesObjectsWithoutTheirConfigurationWhenToldTo)
{
    DnsServices dns(Table());
    dns.OfferConfiguration(DnsSide::Forward, false);
    oxa::objptr_t<dns::IResolverConfiguration> configuration;
    EXPECT_EQ(Create(dns, dns::ForwardResolverClassId, configuration), oxa::result::NoInterface);
    oxa::objptr_t<dns::IForwardResolver> resolver;
    ASSERT_EQ(Create(dns, dns::ForwardResolverClassId, resolver), oxa::result::Ok);
    EXPECT_EQ(resolver->QueryInterface(dns::IResolverConfiguration::Iid, configuration.ReceiveObject()),
              oxa::result::NoInterface);
    std::vector<std::string> addresses;
    EXPECT_EQ(Resolve(*resolver, u"www.example.org", addresses), oxa::result::Ok) << "it resolves all the same";
    EXPECT_THAT(addresses, ElementsAre("192.0.2.10"));
    EXPECT_EQ(Create(dns, dns::ReverseLookuperClassId, configuration), oxa::result::Ok) << "the other side has it";

    dns.OfferConfiguration(DnsSide::Forward, true);
    EXPECT_EQ(Create(dns, dns::ForwardResolverClassId, configuration), oxa::result::Ok);
}

TEST(HostDnsResolvers, AnswerFromTheTableInItsOrder)
{
    const DnsServices dns(Table());
    oxa::objptr_t<dns::IForwardResolver> resolver;
    ASSERT_EQ(Create(dns, dns::ForwardResolverClassId, resolver), oxa::result::Ok);
    std::vector<std::string> addresses;
    EXPECT_EQ(Resolve(*resolver, u"example.com", addresses), oxa::result::Ok);
    EXPECT_THAT(addresses, ElementsAre("192.0.2.1", "2001:db8::1"));
    EXPECT_EQ(Resolve(*resolver, u"WWW.Example.ORG", addresses), oxa::result::Ok) << "names know no case";
    EXPECT_THAT(addresses, ElementsAre("192.0.2.10"));
    EXPECT_EQ(Resolve(*resolver, u"example.net", addresses), oxa::result::NotFound);
    EXPECT_THAT(addresses, IsEmpty());

    oxa::objptr_t<dns::IReverseLookuper> lookuper;
    ASSERT_EQ(Create(dns, dns::ReverseLookuperClassId, lookuper), oxa::result::Ok);
    std::vector<std::u16string> names;
    EXPECT_EQ(Lookup(*lookuper, "192.0.2.10", names), oxa::result::Ok);
    EXPECT_THAT(names, ElementsAre(u"www.example.org", u"static.example.org"));
    EXPECT_EQ(Lookup(*lookuper, "192.0.2.99", names), oxa::result::NotFound);
    EXPECT_THAT(names, IsEmpty());

    EXPECT_EQ(dns.TableLookups(DnsSide::Forward), 3U);
    EXPECT_EQ(dns.TableLookups(DnsSide::Reverse), 2U);
    EXPECT_EQ(dns.CacheLookups(DnsSide::Forward) + dns.CacheLookups(DnsSide::Reverse), 0U) << "no cache was asked";
}

TEST(HostDnsResolvers, AppendToWhatTheCallerHolds)
{
    const DnsServices dns(Table());
    oxa::objptr_t<dns::IForwardResolver> resolver;
    ASSERT_EQ(Create(dns, dns::ForwardResolverClassId, resolver), oxa::result::Ok);
    oxa::types::vector_t<oxa::string8_t> addresses{"kept"};
    EXPECT_EQ(resolver->Resolve(u"www.example.org", nullptr, &addresses), oxa::result::Ok);
    EXPECT_THAT(Texts(addresses), ElementsAre("kept", "192.0.2.10"));
    EXPECT_EQ(resolver->Resolve(u"www.example.org", nullptr, nullptr), oxa::result::InvalidArgument);
}

TEST(HostDnsResolvers, RecordTheConfigurationOfEachSide)
{
    const DnsServices dns(Table());
    oxa::objptr_t<dns::IResolverConfiguration> forward;
    ASSERT_EQ(Create(dns, dns::ForwardResolverClassId, forward), oxa::result::Ok);
    oxa::objptr_t<dns::IResolverConfiguration> reverse;
    ASSERT_EQ(Create(dns, dns::ReverseLookuperClassId, reverse), oxa::result::Ok);

    EXPECT_EQ(forward->Configure(5000), oxa::result::Ok);
    EXPECT_EQ(forward->Configure(7), oxa::result::Ok);
    EXPECT_EQ(reverse->Configure(42), oxa::result::Ok);
    EXPECT_THAT(dns.Configurations(DnsSide::Forward), ElementsAre(5000U, 7U));
    EXPECT_THAT(dns.Configurations(DnsSide::Reverse), ElementsAre(42U));
}

TEST(HostDnsCache, AnswersWhatItKnowsForEveryObjectItMade)
{
    const DnsServices dns(Table());
    const auto first = CachedResolver(dns);
    const auto second = CachedResolver(dns);
    std::vector<std::string> addresses;
    EXPECT_EQ(Resolve(*first, u"example.com", addresses), oxa::result::Ok);
    EXPECT_EQ(Resolve(*second, u"EXAMPLE.com", addresses), oxa::result::Ok);
    EXPECT_THAT(addresses, ElementsAre("192.0.2.1", "2001:db8::1"));
    EXPECT_EQ(Resolve(*first, u"example.net", addresses), oxa::result::NotFound);
    EXPECT_EQ(Resolve(*second, u"example.net", addresses), oxa::result::NotFound) << "a negative answer is kept too";
    EXPECT_EQ(dns.CacheLookups(DnsSide::Forward), 4U);
    EXPECT_EQ(dns.TableLookups(DnsSide::Forward), 2U);

    const auto lookuper = CachedLookuper(dns);
    std::vector<std::u16string> names;
    EXPECT_EQ(Lookup(*lookuper, "192.0.2.10", names), oxa::result::Ok);
    EXPECT_EQ(Lookup(*CachedLookuper(dns), "192.0.2.10", names), oxa::result::Ok);
    EXPECT_THAT(names, ElementsAre(u"www.example.org", u"static.example.org"));
    EXPECT_EQ(dns.CacheLookups(DnsSide::Reverse), 2U);
    EXPECT_EQ(dns.TableLookups(DnsSide::Reverse), 1U);
}

TEST(HostDnsCache, AsksAgainAfterAFailure)
{
    DnsServices dns(Table());
    const auto resolver = CachedResolver(dns);
    std::vector<std::string> addresses;
    dns.Fail(DnsSide::Forward, DnsStep::Lookup, HostFailure);
    EXPECT_EQ(Resolve(*resolver, u"example.com", addresses), HostFailure);
    dns.Fail(DnsSide::Forward, DnsStep::Lookup, oxa::result::Ok);
    EXPECT_EQ(Resolve(*resolver, u"example.com", addresses), oxa::result::Ok);
    EXPECT_THAT(addresses, ElementsAre("192.0.2.1", "2001:db8::1"));
    EXPECT_EQ(dns.TableLookups(DnsSide::Forward), 1U) << "the failed lookup reached no table";

    oxa::objptr_t<dns::IForwardResolver> cached;
    EXPECT_EQ(dns.Cache()->CreateCachedForwardResolver(nullptr, cached.Receive()), oxa::result::InvalidArgument);
    EXPECT_EQ(cached, nullptr);
}

TEST(HostDnsCache, RunsTheHookInsideEveryLookupThatIsNotKept)
{
    DnsServices dns(Table());
    int runs = 0;
    dns.OnLookup([&runs] { ++runs; });
    const auto resolver = CachedResolver(dns);
    const auto lookuper = CachedLookuper(dns);
    std::vector<std::string> addresses;
    std::vector<std::u16string> names;
    EXPECT_EQ(Resolve(*resolver, u"example.com", addresses), oxa::result::Ok);
    EXPECT_EQ(Resolve(*resolver, u"example.com", addresses), oxa::result::Ok);
    EXPECT_EQ(Lookup(*lookuper, "192.0.2.1", names), oxa::result::Ok);
    EXPECT_EQ(runs, 2);

    dns.Fail(DnsSide::Reverse, DnsStep::Lookup, HostFailure);
    EXPECT_EQ(Lookup(*lookuper, "192.0.2.10", names), HostFailure);
    EXPECT_EQ(runs, 3) << "a failing lookup runs it too";

    dns.OnLookup({});
    EXPECT_EQ(Resolve(*resolver, u"www.example.org", addresses), oxa::result::Ok);
    EXPECT_EQ(runs, 3);
}

struct StepFailure
{
    const char* name;
    DnsSide side;
    DnsStep step;

    friend void PrintTo(const StepFailure& value, std::ostream* out)
    {
        *out << value.name;
    }
};

// What each step of `side` answers, in order, up to the first failure: creation, configuration,
// caching and a lookup through the cached object.
std::vector<oxa::result_t> RunSide(const DnsServices& dns, DnsSide side)
{
    std::vector<oxa::result_t> results;
    const auto run = [&results](oxa::result_t result) {
        results.push_back(result);
        return oxa::Succeeded(result);
    };
    if (side == DnsSide::Forward) {
        oxa::objptr_t<dns::IForwardResolver> resolver;
        oxa::objptr_t<dns::IForwardResolver> cached;
        std::vector<std::string> addresses;
        run(Create(dns, dns::ForwardResolverClassId, resolver)) &&
            run(oxa::query_interface_cast<dns::IResolverConfiguration>(resolver.Get())->Configure(1)) &&
            run(dns.Cache()->CreateCachedForwardResolver(resolver.Get(), cached.Receive())) &&
            run(Resolve(*cached, u"www.example.org", addresses));
    } else {
        oxa::objptr_t<dns::IReverseLookuper> lookuper;
        oxa::objptr_t<dns::IReverseLookuper> cached;
        std::vector<std::u16string> names;
        run(Create(dns, dns::ReverseLookuperClassId, lookuper)) &&
            run(oxa::query_interface_cast<dns::IResolverConfiguration>(lookuper.Get())->Configure(1)) &&
            run(dns.Cache()->CreateCachedReverseLookuper(lookuper.Get(), cached.Receive())) &&
            run(Lookup(*cached, "192.0.2.10", names));
    }
    return results;
}

class HostDnsFailure : public ::testing::TestWithParam<StepFailure>
{};

TEST_P(HostDnsFailure, FailsTheStepOfTheSideItIsToldTo)
{
    const auto& [name, side, step] = GetParam();
    DnsServices dns(Table());
    dns.Fail(side, step, HostFailure);

    std::vector<oxa::result_t> expected(static_cast<std::size_t>(step), oxa::result::Ok);
    expected.push_back(HostFailure);
    EXPECT_EQ(RunSide(dns, side), expected);
    const DnsSide other = side == DnsSide::Forward ? DnsSide::Reverse : DnsSide::Forward;
    EXPECT_THAT(RunSide(dns, other), ::testing::Each(oxa::result::Ok));
    if (step == DnsStep::Configuration) {
        EXPECT_THAT(dns.Configurations(side), ElementsAre(1U)) << "the value is recorded all the same";
    }

    dns.Fail(side, step, oxa::result::Ok);
    EXPECT_THAT(RunSide(dns, side), ElementsAre(0, 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, HostDnsFailure,
    ::testing::Values(StepFailure{"ForwardCreation", DnsSide::Forward, DnsStep::Creation},
                      StepFailure{"ForwardConfiguration", DnsSide::Forward, DnsStep::Configuration},
                      StepFailure{"ForwardCaching", DnsSide::Forward, DnsStep::Caching},
                      StepFailure{"ForwardLookup", DnsSide::Forward, DnsStep::Lookup},
                      StepFailure{"ReverseCreation", DnsSide::Reverse, DnsStep::Creation},
                      StepFailure{"ReverseConfiguration", DnsSide::Reverse, DnsStep::Configuration},
                      StepFailure{"ReverseCaching", DnsSide::Reverse, DnsStep::Caching},
                      StepFailure{"ReverseLookup", DnsSide::Reverse, DnsStep::Lookup}),
    [](const ::testing::TestParamInfo<StepFailure>& test) { return test.param.name; });

// What `locator` serves as I, or null.
template <class I>
oxa::objptr_t<I> Service(wz::host::ServiceLocator& locator)
{
    oxa::objptr_t<I> service;
    if (oxa::Failed(locator.GetService(I::Iid, 0, service.ReceiveObject()))) {
        return nullptr;
    }
    return service;
}

TEST(HostDnsServices, AreOfferedFromTheTableOfTheDataFolder)
{
    wz::host::ServiceLocator locator;
    const auto dns = DnsServices::Offer(WZ_HOST_DATA_PATH, locator);
    ASSERT_TRUE(dns);
    EXPECT_EQ(Service<oxa::IObjectFactoryProvider>(locator).Get(), dns->FactoryProvider());
    EXPECT_EQ(Service<dns::IDnsCache>(locator).Get(), dns->Cache());

    std::vector<std::string> addresses;
    EXPECT_EQ(Resolve(*CachedResolver(*dns), u"www.example.org", addresses), oxa::result::Ok);
    EXPECT_THAT(addresses, ElementsAre("192.0.2.10"));
    std::vector<std::u16string> names;
    EXPECT_EQ(Lookup(*CachedLookuper(*dns), "192.0.2.10", names), oxa::result::Ok);
    EXPECT_THAT(names, ::testing::Contains(u"www.example.org"));
}

TEST(HostDnsServices, AreNotOfferedFromAnUnusableDataFolder)
{
    const auto folder = std::filesystem::path(::testing::TempDir()) / "host_dns_unusable";
    std::filesystem::create_directories(folder);
    wz::host::ServiceLocator locator;
    EXPECT_THROW(DnsServices::Offer(folder, locator), wz::host::HostConfigError) << "no host.json";
    std::ofstream(folder / wz::host::HostConfigFileName, std::ios::binary) << R"({"dns": {"example.com": []}})";
    EXPECT_THROW(DnsServices::Offer(folder, locator), wz::host::HostConfigError);
    EXPECT_FALSE(Service<oxa::IObjectFactoryProvider>(locator));
    EXPECT_FALSE(Service<dns::IDnsCache>(locator));
    std::filesystem::remove_all(folder);
}

TEST(HostDnsServices, LeaveTheObjectsTheyMadeWorking)
{
    oxa::objptr_t<dns::IForwardResolver> resolver;
    {
        const DnsServices dns(Table());
        resolver = CachedResolver(dns);
    }
    std::vector<std::string> addresses;
    EXPECT_EQ(Resolve(*resolver, u"www.example.org", addresses), oxa::result::Ok);
    EXPECT_THAT(addresses, ElementsAre("192.0.2.10"));
}

} // namespace
