// The anti-banner TLS filter, as the facade hands it out: the action each client hello gets from
// its server name and the host's registry of supported processes, its traces, and its failures.
#include "filter_test_host.h"
#include "tests/support/fake_object.h"
#include "traffic_processing/connection.h"
#include "traffic_processing/ssl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

namespace wz::tests::anti_banner {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace ssl = traffic_processing::protocollers::ssl;

// Skip and Decode are the raw values the filter writes through the host's pointer; the table of
// hellos pairs them with the words "skip" and "decode" in the trace.
constexpr std::uint32_t Skip = 0;
constexpr std::uint32_t Decode = 2;
// What the host put in the action before the call.
constexpr std::uint32_t HostsAction = 99;
// Injected into the fake connection and expected back unchanged, so a filter that replaced a
// host's code with one of its own would fail the comparison.
constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);
// Serves both as the key that picks out hello records and as the start of the expected text, so
// each case spells out only what follows it.
constexpr const char* HelloTrace = "wz::anti_banner_facade::DecodingSslFilter::OnClientHello, server = ";

class FakeConnection final : public test::FakeObject<ssl::ISslConnection>
{
public:
    // The failure is checked before anything is written, so a failing call leaves the caller's
    // process structure untouched.
    oxa::result_t GetClientProcess(wz::http::ClientProcessInfo* process) noexcept override
    {
        if (oxa::Failed(failure)) {
            return failure;
        }
        process->processId = processId;
        return oxa::result::Ok;
    }

    // By default the call succeeds for the browser process, and a test changes just the field it
    // is about. Both fields are read at call time, so they can be set after the filter is made.
    std::uint32_t processId = BrowserPid;
    oxa::result_t failure = oxa::result::Ok;
};

class DecodingSslFilter : public AntiBannerHost
{
protected:
    // The filter has to go first: any reference it still holds on the connection is dropped by the
    // reset, and only then must the count be zero. Members are destroyed after this body has run,
    // so without the explicit reset the check would come too early.
    ~DecodingSslFilter() override
    {
        m_filter.Reset();
        EXPECT_EQ(m_connection.References(), 0U);
    }

    // The answer and the action of one hello.
    std::pair<oxa::result_t, std::uint32_t> Hello(const char* serverName)
    {
        // The starting value is neither Skip (0) nor Decode (2), so an action left alone can be
        // told from one that was written as skip.
        std::uint32_t action = HostsAction;
        const oxa::result_t answer = m_filter->OnClientHello(&m_connection, serverName, &action);
        return {answer, action};
    }

    // Reaches the TLS side by asking the provider for its second interface. The checks are EXPECT
    // and not ASSERT because gtest's fatal assertions cannot be used in a function that returns a
    // value.
    oxa::objptr_t<ssl::IConnectionFilter> MakeFilter()
    {
        oxa::objptr_t<ssl::IConnectionFilter> filter;
        EXPECT_EQ(oxa::query_interface_cast<wz::anti_banner_facade::ISslFilterFactory>(Provider().Get())
                      ->CreateSslFilter(filter.Receive()),
                  oxa::result::Ok);
        return filter;
    }

    // Declared ahead of the filter, so it outlives the filter when members are destroyed in
    // reverse order.
    FakeConnection m_connection;
    // Made while the fixture is constructed, after the AntiBannerHost base that Provider() needs.
    // What a test body arranges therefore affects the calls on the filter, not its creation.
    oxa::objptr_t<ssl::IConnectionFilter> m_filter = MakeFilter();
};

struct HelloCase
{
    // Null: the host names no server.
    const char* serverName;
    // Decides the support answer: in the table BrowserPid goes with isSupported = 1 and ToolPid
    // with 0.
    std::uint32_t processId;
    std::uint32_t action;
    // The text after HelloTrace. With an empty server name nothing stands before the comma, so it
    // begins with ", isSupported".
    const char* trace;
};

// gtest finds this by argument lookup when it prints a parameter. The null case needs its own
// text, since streaming a null char pointer is undefined.
void PrintTo(const HelloCase& hello, std::ostream* out)
{
    *out << (hello.serverName == nullptr ? "(null)" : hello.serverName) << " from " << hello.processId;
}

class Hellos : public DecodingSslFilter, public ::testing::WithParamInterface<HelloCase>
{};

// The registry is asked even when there is no server name to decode for.
TEST_P(Hellos, DecodeANamedServerForASupportedProcess)
{
    m_connection.processId = GetParam().processId;

    EXPECT_EQ(Hello(GetParam().serverName), std::make_pair(oxa::result::Ok, GetParam().action));

    // Exactly one question for each hello, also in the rows where the server name is null or empty
    // and the action is skip whatever the registry says.
    EXPECT_EQ(registry.asked.Count(), 1U);
    // ElementsAre also demands that there is no second record for the same hello.
    EXPECT_THAT(FilterRecordsWith(HelloTrace),
                ElementsAre(host::TraceRecord{700, std::string(HelloTrace) + GetParam().trace}));
}

// Decode needs both a non-empty name and a supported process. BrowserPid with "" is supported and
// still skipped, and ToolPid with "ads.example.net" has a name and is skipped too.
INSTANTIATE_TEST_SUITE_P(
    Connections, Hellos,
    ::testing::Values(HelloCase{"ads.example.net", BrowserPid, Decode,
                                "ads.example.net, isSupported = 1, action = decode"},
                      HelloCase{"", BrowserPid, Skip, ", isSupported = 1, action = skip"},
                      HelloCase{nullptr, BrowserPid, Skip, "(null), isSupported = 1, action = skip"},
                      HelloCase{"ads.example.net", ToolPid, Skip, "ads.example.net, isSupported = 0, action = skip"},
                      HelloCase{nullptr, ToolPid, Skip, "(null), isSupported = 0, action = skip"}));

struct FailureCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture. The connection is
    // passed separately because it is a protected member that code outside the fixture cannot
    // reach.
    void (*arrange)(DecodingSslFilter&, FakeConnection&);
    oxa::result_t answer;
    // Shows how far the call got: 0 means it failed before the registry was asked.
    std::size_t registryQuestions;
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

class Failures : public DecodingSslFilter, public ::testing::WithParamInterface<FailureCase>
{};

// A failure leaves the action as the host set it.
TEST_P(Failures, AnswerTheirCodeAndLeaveTheAction)
{
    GetParam().arrange(*this, m_connection);

    EXPECT_EQ(Hello("ads.example.net"), std::make_pair(GetParam().answer, HostsAction));

    EXPECT_EQ(registry.asked.Count(), GetParam().registryQuestions);
    // The hello trace belongs to a decided action, so a failed call must not write one.
    EXPECT_THAT(FilterRecordsWith(HelloTrace), IsEmpty());
}

// The rows follow the order of the steps. The connection is asked for its process and that process
// is looked up before the registry comes in, hence 0, 0 and then 1 question.
INSTANTIATE_TEST_SUITE_P(Steps, Failures,
                         ::testing::Values(FailureCase{"connection",
                                                       [](DecodingSslFilter&, FakeConnection& connection) {
                                                           connection.failure = HostFailure;
                                                       },
                                                       HostFailure, 0},
                                           FailureCase{"unknownProcess",
                                                       [](DecodingSslFilter&, FakeConnection& connection) {
                                                           connection.processId = StrangerPid;
                                                       },
                                                       oxa::result::NotFound, 0},
                                           FailureCase{"registry",
                                                       [](DecodingSslFilter& test, FakeConnection&) {
                                                           test.registry.failure = oxa::result::InvalidArgument;
                                                       },
                                                       oxa::result::InvalidArgument, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(DecodingSslFilter, NamesTheUnknownProcessInItsFailure)
{
    m_connection.processId = StrangerPid;

    Hello("ads.example.net");

    // The number in the text is the process id the connection reported, which lets a log reader
    // find the process that was not known.
    const auto records = FilterRecordsWith("GetProcessByPID failed for pid: 9999");
    ASSERT_EQ(records.size(), 1U);
    // Failures are recorded at level 300, while the ordinary hello trace uses 700.
    EXPECT_EQ(records[0].level, 300U);
}

TEST_F(DecodingSslFilter, LeavesTheCertificateAlone)
{
    std::uint32_t action = HostsAction;
    // The answer comes without looking at the arguments' content: the certificate is null here,
    // the action stays at 99 and the registry is not asked.
    EXPECT_EQ(m_filter->OnServerCertificate(&m_connection, nullptr, &action), oxa::result::NotImplemented);
    EXPECT_EQ(action, HostsAction);
    EXPECT_THAT(registry.asked.All(), IsEmpty());
}

TEST_F(DecodingSslFilter, RefusesAMissingActionOrConnection)
{
    // Each pointer is left out in turn with the other arguments valid, so each refusal has one
    // possible cause. Both come before the registry is asked.
    EXPECT_EQ(m_filter->OnClientHello(&m_connection, "ads.example.net", nullptr), oxa::result::UnknownException);
    std::uint32_t action = HostsAction;
    EXPECT_EQ(m_filter->OnClientHello(nullptr, "ads.example.net", &action), oxa::result::UnknownException);
    EXPECT_EQ(action, HostsAction);
    EXPECT_THAT(registry.asked.All(), IsEmpty());
}

} // namespace
} // namespace wz::tests::anti_banner
