// The host resolver component as the host gets it: through its class factory, over the stand-in
// host's DNS services.
#include "host/core_services.h"
#include "host/dns.h"
#include "internal/oxa/object_base.h"
#include "internal/oxa/object_client.h"
#include "services/host_resolver/host_resolver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using wz::host::DnsSide;
using wz::host::DnsStep;

// The tests inject this code into the host's DNS steps and expect it back unchanged from the
// resolver and from its factory.
constexpr oxa::result_t HostFailure = static_cast<oxa::result_t>(0x80000221U);

// Copies the runtime strings into std::string, so that ElementsAre can compare them with literals
// and print them when they differ.
std::vector<std::string> Texts(const oxa::types::vector_t<oxa::string8_t>& texts)
{
    std::vector<std::string> result;
    for (const oxa::string8_t& text : texts) {
        result.emplace_back(text.view());
    }
    return result;
}

class HostResolver : public ::testing::Test
{
protected:
    HostResolver()
    {
        // The DNS services must be in the locator before Create runs, because a resolver
        // configures them while it is being constructed.
        m_dns.PublishIn(m_host.locator);
    }

    // A new resolver, as the class table's factory makes it, queried for `iid`.
    oxa::result_t Create(oxa::iid_t iid, oxa::objptr_t<oxa::IObject>& out)
    {
        oxa::objptr_t<oxa::IObjectFactory> factory;
        // ASSERT_EQ works only in functions that return void, so a failure here is recorded and
        // the function goes on.
        EXPECT_EQ(oxa::GetClassObjectFactory<wz::services::HostResolver>(&m_host.locator, factory.Receive()),
                  oxa::result::Ok);
        // What goes wrong during construction comes back as this result, not as an exception.
        return factory->CreateInstance(&m_host.locator, iid, out.ReceiveObject());
    }

    // Two names share one address, so a reverse lookup has two answers. Declared before the host,
    // the services outlive the locator that refers to them.
    wz::host::DnsServices m_dns{{{"www.example.org", {"192.0.2.10"}}, {"static.example.org", {"192.0.2.10"}}}};
    wz::host::CoreServices m_host;
};

TEST_F(HostResolver, AnswersBothResolverInterfacesAndNoOther)
{
    oxa::objptr_t<oxa::IObject> first;
    ASSERT_EQ(Create(0, first), oxa::result::Ok);
    const auto services = oxa::query_interface_cast<wz::services::IHostResolver>(first.Get());
    // Comparing as void pointers compares bare addresses, so equality means that interface id 0
    // gave the very pointer of the services interface.
    EXPECT_EQ(static_cast<void*>(services.Get()), static_cast<void*>(first.Get())) << "0 gives the first";
    const auto engines = oxa::query_interface_cast<wz::engines::IHostResolver>(first.Get());
    // The way back from the second interface must lead to the same pointer as the direct query.
    EXPECT_EQ(oxa::query_interface_cast<wz::services::IHostResolver>(engines.Get()), services);

    oxa::objptr_t<oxa::IObject> other;
    // This interface belongs to the factory and not to what it makes, so creation fails and the
    // output stays null.
    EXPECT_EQ(Create(oxa::IObjectFactory::Iid, other), oxa::result::NoInterface);
    EXPECT_EQ(other, nullptr);
}

TEST_F(HostResolver, ConfiguresTheHostsResolversWith5000)
{
    oxa::objptr_t<oxa::IObject> resolver;
    ASSERT_EQ(Create(wz::services::IHostResolver::Iid, resolver), oxa::result::Ok);
    // One element on each side shows that creation alone configures both directions, once each; no
    // lookup has been made yet.
    EXPECT_THAT(m_dns.Configurations(DnsSide::Forward), ElementsAre(5000U));
    EXPECT_THAT(m_dns.Configurations(DnsSide::Reverse), ElementsAre(5000U));
}

// Both interfaces reach the same relay, so the second lookup of a name is the cache's.
TEST_F(HostResolver, PassesEveryCallOfBothInterfacesToItsRelay)
{
    oxa::objptr_t<oxa::IObject> resolver;
    ASSERT_EQ(Create(0, resolver), oxa::result::Ok);
    const auto services = oxa::query_interface_cast<wz::services::IHostResolver>(resolver.Get());
    const auto engines = oxa::query_interface_cast<wz::engines::IHostResolver>(resolver.Get());

    oxa::types::vector_t<oxa::string8_t> answer;
    EXPECT_EQ(services->Lookup("www.example.org", &answer), oxa::result::Ok);
    EXPECT_EQ(engines->Lookup("www.example.org", &answer), oxa::result::Ok);
    // The vector has taken two answers by now. A single element shows that the second lookup did
    // not append to the first.
    EXPECT_THAT(Texts(answer), ElementsAre("192.0.2.10"));
    EXPECT_EQ(engines->ReverseLookup("192.0.2.10", &answer), oxa::result::Ok);
    EXPECT_EQ(services->ReverseLookup("192.0.2.10", &answer), oxa::result::Ok);
    EXPECT_THAT(Texts(answer), ElementsAre("www.example.org", "static.example.org"));
    // Two calls were made in each direction but the table was read once, so the second came from a
    // cache shared by both interfaces.
    EXPECT_EQ(m_dns.TableLookups(DnsSide::Forward), 1U);
    EXPECT_EQ(m_dns.TableLookups(DnsSide::Reverse), 1U);

    m_dns.Fail(DnsSide::Forward, DnsStep::Lookup, HostFailure);
    // This name has not been looked up before, so the cache cannot answer for it and the injected
    // failure is reached.
    EXPECT_EQ(engines->Lookup("static.example.org", &answer), HostFailure);
    // The host's lookup is still set to fail with HostFailure, so a different code shows that the
    // empty name's result is not the host's.
    EXPECT_EQ(services->Lookup("", &answer), oxa::result::UnknownException);
}

TEST_F(HostResolver, IsNotCreatedWithoutItsRelay)
{
    // One failing step on the reverse side is enough to stop the whole construction, although the
    // forward side works.
    m_dns.Fail(DnsSide::Reverse, DnsStep::Caching, HostFailure);
    oxa::objptr_t<oxa::IObject> resolver;
    EXPECT_EQ(Create(wz::services::IHostResolver::Iid, resolver), HostFailure);
    EXPECT_EQ(resolver, nullptr);

    const auto records = m_host.tracer.Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().level, oxa::trace_level::Error);
    EXPECT_THAT(records.back().text, HasSubstr("Exception during object construction: CheckResultFailedException"));
    // The memory taken for the half-built resolver must have gone back to the host's allocator.
    EXPECT_EQ(m_host.allocator.LiveBlocks(), 0U);
}

} // namespace
