// The harmful monitor's TLS filter, as the pipeline gets it with the monitor's registration: decode
// when the host's decode-decision service says so, pass otherwise, never block.
#include "harmful_test_host.h"
#include "tests/support/fake_object.h"
#include "traffic_processing/connection.h"
#include "traffic_processing/ssl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wz::tests::harmful_monitor {
namespace {

namespace ssl = traffic_processing::protocollers::ssl;
using host::TraceRecord;
using ::testing::Contains;
using ::testing::ElementsAre;

constexpr std::uint32_t Pass = 0;
constexpr std::uint32_t Decode = 2;
constexpr std::uint32_t Unwritten = 99;

class FakeConnection final : public wz::test::FakeObject<ssl::ISslConnection>
{
public:
    oxa::result_t GetClientProcess(wz::http::ClientProcessInfo* process) noexcept override
    {
        if (oxa::Failed(failure)) {
            return failure;
        }
        process->processId = BrowserPid;
        return oxa::result::Ok;
    }
    oxa::result_t failure = oxa::result::Ok;
};

class SslFilterTest : public HarmfulHost
{
protected:
    SslFilterTest()
    {
        EXPECT_EQ(Start({1, 1}), oxa::result::Ok);
        factory = pipeline.registrar.tlsFactory;
    }
    ~SslFilterTest() override
    {
        factory.Reset();
    }

    std::pair<oxa::result_t, std::uint32_t> Hello(const char* serverName)
    {
        oxa::objptr_t<ssl::IConnectionFilter> filter;
        EXPECT_EQ(factory->CreateFilter(&connection, filter.Receive()), oxa::result::Ok);
        std::uint32_t action = Unwritten;
        const oxa::result_t answer = filter->OnClientHello(&connection, serverName, &action);
        return {answer, action};
    }

public:
    FakeConnection connection;
    oxa::objptr_t<ssl::IConnectionFilterFactory> factory;
};

TEST_F(SslFilterTest, DecodesOnlyWhenTheServiceSaysSo)
{
    for (const auto& [flag, action] : {std::pair{0U, Decode}, std::pair{1U, Pass}, std::pair{7U, Pass}}) {
        decisions.flag = flag;
        EXPECT_EQ(Hello("harmful.example.com"), std::make_pair(oxa::result::Ok, action)) << flag;
    }
    EXPECT_THAT(core.tracer.Records(),
                Contains(TraceRecord{700, "SslFilter::OnClientHello. Check server: harmful.example.com"}));
    EXPECT_THAT(core.tracer.Records(), Contains(TraceRecord{700, "SslFilter::OnClientHello. Decode action: 2"}));
    EXPECT_THAT(core.tracer.Records(), Contains(TraceRecord{700, "SslFilter::OnClientHello. Decode action: 0"}));
}

TEST_F(SslFilterTest, AsksWithoutAServerNameAndTracesItAsNull)
{
    EXPECT_EQ(Hello(nullptr), std::make_pair(oxa::result::Ok, Decode));
    EXPECT_THAT(decisions.questions, ElementsAre("(none) 4100"));
    EXPECT_THAT(core.tracer.Records(), Contains(TraceRecord{700, "SslFilter::OnClientHello. Check server: (null)"}));
}

TEST_F(SslFilterTest, TracesAnEmptyServerNameAsNull)
{
    EXPECT_EQ(Hello(""), std::make_pair(oxa::result::Ok, Decode));
    EXPECT_THAT(core.tracer.Records(), Contains(TraceRecord{700, "SslFilter::OnClientHello. Check server: (null)"}));
}

TEST_F(SslFilterTest, AFailureLeavesTheConnectionUndecoded)
{
    decisions.failure = HostFailure;
    EXPECT_EQ(Hello("harmful.example.com"), std::make_pair(HostFailure, Pass));
    decisions.failure = oxa::result::Ok;
    connection.failure = HostFailure;
    EXPECT_EQ(Hello("harmful.example.com"), std::make_pair(HostFailure, Pass));
}

TEST_F(SslFilterTest, NeverLooksAtTheCertificateAndWantsAnEmptyOutPointer)
{
    oxa::objptr_t<ssl::IConnectionFilter> filter;
    ASSERT_EQ(factory->CreateFilter(&connection, filter.Receive()), oxa::result::Ok);
    std::uint32_t action = Unwritten;
    EXPECT_EQ(filter->OnServerCertificate(&connection, nullptr, &action), oxa::result::NotImplemented);
    EXPECT_EQ(factory->CreateFilter(&connection, nullptr), oxa::result::UnknownException);
    ssl::IConnectionFilter* held = filter.Get();
    EXPECT_EQ(factory->CreateFilter(&connection, &held), oxa::result::UnknownException);
    EXPECT_EQ(held, filter.Get());
}

} // namespace
} // namespace wz::tests::harmful_monitor
