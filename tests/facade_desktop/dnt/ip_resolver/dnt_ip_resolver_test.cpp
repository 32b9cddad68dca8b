// The engine's IP resolver over the stand-in host's DNS: the names of an address, appended to the
// caller's, and what a failed lookup leaves behind.
#include "facade_desktop/dnt/ip_resolver/dnt_ip_resolver.h"
#include "host/core_services.h"
#include "host/dns.h"
#include "internal/oxa/module_lock.h"
#include "internal/oxa/object_base.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "oxa/vector.h"
#include "wz/dnt_engine/engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using ::testing::ElementsAre;
using wz::dnt_engine::IIpResolver;
using wz::host::DnsSide;
using wz::host::DnsStep;

constexpr oxa::result_t HostFailure = static_cast<oxa::result_t>(0x80000221U);

wz::host::DnsTable Table()
{
    return {
        {"www.example.org", {"192.0.2.10"}},
        // "bücher.example.org" in UTF-8.
        {"b\xC3\xBC"
         "cher.example.org",
         {"192.0.2.10"}},
        {"static.example.org", {"192.0.2.11"}},
        {"cdn.example.org", {"192.0.2.11"}},
    };
}

oxa::types::vector_t<oxa::string16_t> Held()
{
    oxa::types::vector_t<oxa::string16_t> names;
    names.push_back(u"first.example.net");
    names.push_back(u"second.example.net");
    return names;
}

std::vector<oxa::string16_t> Plain(const oxa::types::vector_t<oxa::string16_t>& names)
{
    return {names.begin(), names.end()};
}

// A new resolver made by its class factory, as the host makes it; the code of a creation that fails.
oxa::result_t Create(oxa::IServiceLocator& locator, oxa::objptr_t<IIpResolver>& created)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    if (const oxa::result_t found =
            oxa::GetClassObjectFactory<wz::dnt_facade::DntIpResolver>(&locator, factory.Receive());
        oxa::Failed(found)) {
        return found;
    }
    return factory->CreateInstance(&locator, IIpResolver::Iid, created.ReceiveObject());
}

class DntIpResolver : public ::testing::Test
{
protected:
    DntIpResolver()
    {
        m_dns.PublishIn(m_core.locator);
        EXPECT_EQ(Create(m_core.locator, m_resolver), oxa::result::Ok);
    }
    ~DntIpResolver() override
    {
        m_resolver.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsAtStart);
    }

    wz::host::DnsServices m_dns{Table()};
    wz::host::CoreServices m_core;
    const std::int32_t m_objectsAtStart = oxa::detail::ModuleObjectCount();
    oxa::objptr_t<IIpResolver> m_resolver;
};

TEST_F(DntIpResolver, ConfiguresTheHostsResolversForTheEngine)
{
    EXPECT_THAT(m_dns.Configurations(DnsSide::Forward), ElementsAre(5000U));
    EXPECT_THAT(m_dns.Configurations(DnsSide::Reverse), ElementsAre(5000U));
}

TEST_F(DntIpResolver, AppendsTheNamesOfTheAddressToThoseTheCallerHas)
{
    auto names = Held();

    EXPECT_EQ(m_resolver->Resolve("192.0.2.10", &names), oxa::result::Ok);

    EXPECT_THAT(Plain(names), ElementsAre(u"first.example.net", u"second.example.net", u"www.example.org",
                                          u"b\u00FCcher.example.org"));
}

TEST_F(DntIpResolver, AddsNothingForAnAddressWithoutNames)
{
    auto names = Held();

    EXPECT_EQ(m_resolver->Resolve("192.0.2.99", &names), oxa::result::Ok);

    EXPECT_EQ(names, Held());
}

TEST_F(DntIpResolver, AnswersAFailedLookupWithItsCodeAndLeavesTheNamesAlone)
{
    m_dns.Fail(DnsSide::Reverse, DnsStep::Lookup, HostFailure);
    auto names = Held();

    EXPECT_EQ(m_resolver->Resolve("192.0.2.10", &names), HostFailure);

    EXPECT_EQ(names, Held());
}

TEST(DntIpResolverCreation, FailsWhenTheRelayCannotBeBuilt)
{
    wz::host::CoreServices core;
    oxa::objptr_t<IIpResolver> resolver;

    // Without the host's DNS cache.
    EXPECT_EQ(Create(core.locator, resolver), oxa::result::NotFound);
    EXPECT_FALSE(resolver);
}

} // namespace
