// The Do Not Track TLS step: a filter per connection that leaves browsers the engine cannot handle
// undecoded and asks the engine, through the approver, about the servers of the others.
#include "app_ctrl/process_monitor.h"
#include "app_ctrl/supported_process_registry.h"
#include "facade_desktop/dnt/ssl/ssl_connection_filter_factory.h"
#include "host/core_services.h"
#include "host/host_object.h"
#include "host/process_monitor.h"
#include "host/service_locator.h"
#include "host/supported_process_registry.h"
#include "host/tracer.h"
#include "internal/oxa/module_lock.h"
#include "oxa/objptr.h"
#include "oxa/result.h"
#include "oxa/string.h"
#include "tests/support/fake_object.h"
#include "traffic_processing/connection.h"
#include "traffic_processing/ssl.h"
#include "wz/dnt_facade/dnt_facade.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace ssl = traffic_processing::protocollers::ssl;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using wz::host::TraceRecord;

constexpr std::uint32_t Pass = 0;
constexpr std::uint32_t Decode = 2;
constexpr std::uint32_t Unwritten = 99;
constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);
constexpr const char* Tracker = "tracker.example.net";

constexpr std::uint32_t AnyVersionBrowser = 20;
constexpr std::uint32_t OldType2 = 21;
constexpr std::uint32_t NewType2 = 22;
constexpr std::uint32_t OtherApplication = 23;
constexpr std::uint32_t UnknownProcess = 99;

std::u16string Image(std::uint32_t processId)
{
    return u"C:\\Programs\\app" + std::u16string(1, static_cast<char16_t>(u'A' + processId - AnyVersionBrowser));
}

std::shared_ptr<const wz::host::ProcessTable> Processes()
{
    wz::host::ProcessTable processes;
    for (const std::uint32_t processId : {AnyVersionBrowser, OldType2, NewType2, OtherApplication}) {
        wz::host::ProcessRecord process;
        process.processId = processId;
        process.uniqueId = processId;
        process.imageFileName = Image(processId);
        processes.push_back(process);
    }
    return std::make_shared<const wz::host::ProcessTable>(std::move(processes));
}

std::shared_ptr<const wz::host::SupportedProcessTable> Browsers()
{
    return std::make_shared<const wz::host::SupportedProcessTable>(
        wz::host::SupportedProcessTable{{Image(AnyVersionBrowser), {.type = 8, .major = 3}},
                                        {Image(OldType2), {.type = 2, .major = 30}},
                                        {Image(NewType2), {.type = 2, .major = 31}}});
}

class FakeApprover final : public wz::host::HostObject<wz::dnt_facade::IProcessingApprover>
{
public:
    oxa::result_t IsDecodingRequired(const oxa::string8_t& domain, bool* required) noexcept override
    {
        questions.emplace_back(domain.view());
        if (oxa::Failed(failure)) {
            return failure;
        }
        *required = answer;
        return oxa::result::Ok;
    }

    bool answer = true;
    oxa::result_t failure = oxa::result::Ok;
    std::vector<std::string> questions;
};

class FakeConnection final : public wz::test::FakeObject<ssl::ISslConnection>
{
public:
    oxa::result_t GetClientProcess(wz::http::ClientProcessInfo* process) noexcept override
    {
        if (oxa::Failed(failure)) {
            return failure;
        }
        process->processId = processId;
        return oxa::result::Ok;
    }

    std::uint32_t processId = AnyVersionBrowser;
    oxa::result_t failure = oxa::result::Ok;
};

class FakeFilter final : public wz::test::FakeObject<ssl::IConnectionFilter>
{
public:
    oxa::result_t OnClientHello(ssl::ISslConnection* /*connection*/, const char* /*serverName*/,
                                std::uint32_t* /*action*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
    oxa::result_t OnServerCertificate(ssl::ISslConnection* /*connection*/, ssl::ISslConnectionInfo* /*info*/,
                                      std::uint32_t* /*action*/) noexcept override
    {
        return oxa::result::NotImplemented;
    }
};

class DntSslFilter : public ::testing::Test
{
protected:
    DntSslFilter()
    {
        m_core.locator.Publish<app_ctrl::IProcessMonitor>(m_monitor.Get());
        m_core.locator.Publish<app_ctrl::ISupportedProcessRegistry>(m_registry.Get());
        m_factory = wz::dnt::CreateSslConnectionFilterFactory(
            &m_core.locator, oxa::objptr_t<wz::dnt_facade::IProcessingApprover>(&m_approver));
    }
    ~DntSslFilter() override
    {
        m_factory.Reset();
        EXPECT_EQ(oxa::detail::ModuleObjectCount(), m_objectsBefore);
        EXPECT_EQ(m_core.allocator.LiveBlocks(), 0U);
        EXPECT_EQ(m_approver.References(), 0);
        EXPECT_EQ(m_connection.References(), 0U);
    }

    // The answer and the action of one hello from `processId` on a new filter.
    std::pair<oxa::result_t, std::uint32_t> Hello(const char* serverName, std::uint32_t processId = AnyVersionBrowser)
    {
        oxa::objptr_t<ssl::IConnectionFilter> filter;
        EXPECT_EQ(m_factory->CreateFilter(&m_connection, filter.Receive()), oxa::result::Ok);
        m_connection.processId = processId;
        std::uint32_t action = Unwritten;
        const oxa::result_t answer = filter->OnClientHello(&m_connection, serverName, &action);
        return {answer, action};
    }

    std::vector<TraceRecord> Traces() const
    {
        return m_core.tracer.Records();
    }

    oxa::objptr_t<app_ctrl::IProcessMonitor> m_monitor = wz::host::CreateProcessMonitor(Processes());
    oxa::objptr_t<app_ctrl::ISupportedProcessRegistry> m_registry =
        wz::host::CreateSupportedProcessRegistry(Browsers());
    // The host's process services count among the objects too.
    const std::int32_t m_objectsBefore = oxa::detail::ModuleObjectCount();
    FakeApprover m_approver;
    FakeConnection m_connection;
    wz::host::CoreServices m_core;
    oxa::objptr_t<ssl::IConnectionFilterFactory> m_factory;
};

TEST_F(DntSslFilter, DecodesTheTrackerOnlyForASupportedBrowser)
{
    struct Case
    {
        std::uint32_t processId;
        std::uint32_t action;
    };
    for (const Case& testCase : {Case{AnyVersionBrowser, Decode}, Case{NewType2, Decode}, Case{OldType2, Pass},
                                 Case{OtherApplication, Pass}}) {
        SCOPED_TRACE(testCase.processId);
        EXPECT_EQ(Hello(Tracker, testCase.processId), std::make_pair(oxa::result::Ok, testCase.action));
    }

    EXPECT_THAT(m_approver.questions, ElementsAre(Tracker, Tracker));
    EXPECT_THAT(Traces(), Contains(TraceRecord{700, "SslFilter::OnClientHello. Check server: tracker.example.net"}));
    EXPECT_THAT(Traces(), Contains(TraceRecord{700, "SslFilter::OnClientHello. Server: tracker.example.net, "
                                                    "action: decode"}));
    EXPECT_THAT(Traces(),
                Contains(TraceRecord{700, "Skip traffic from not supported browser. Server: tracker.example.net"}));
}

TEST_F(DntSslFilter, PassesWhatTheEngineDoesNotWantDecoded)
{
    m_approver.answer = false;

    EXPECT_EQ(Hello(Tracker), std::make_pair(oxa::result::Ok, Pass));

    EXPECT_THAT(m_approver.questions, ElementsAre(Tracker));
    EXPECT_THAT(Traces(),
                Contains(TraceRecord{700, "DNT engine doesn't require decoding  for server: tracker.example.net"}));
    EXPECT_THAT(Traces(),
                Contains(TraceRecord{700, "SslFilter::OnClientHello. Server: tracker.example.net, action: skip"}));
}

TEST_F(DntSslFilter, PassesAHelloWithoutServerNameWithoutAskingTheEngine)
{
    EXPECT_EQ(Hello(""), std::make_pair(oxa::result::Ok, Pass));
    EXPECT_EQ(Hello(nullptr), std::make_pair(oxa::result::Ok, Pass));

    EXPECT_THAT(m_approver.questions, IsEmpty());
    EXPECT_THAT(Traces(), Contains(TraceRecord{700, "SslFilter::OnClientHello. Check server: (null)"}));
    EXPECT_THAT(Traces(), Contains(TraceRecord{700, "Received empty serverName. Decoding skipped."}));
}

TEST_F(DntSslFilter, LeavesTheActionAsItWasWhenTheHelloFails)
{
    struct Case
    {
        const char* what;
        std::uint32_t processId;
        oxa::result_t connectionFailure;
        oxa::result_t approverFailure;
        oxa::result_t answer;
    };
    for (const Case& testCase :
         {Case{"connection", AnyVersionBrowser, HostFailure, oxa::result::Ok, HostFailure},
          Case{"unknown process", UnknownProcess, oxa::result::Ok, oxa::result::Ok, oxa::result::NotFound},
          Case{"approver", AnyVersionBrowser, oxa::result::Ok, HostFailure, HostFailure}}) {
        SCOPED_TRACE(testCase.what);
        m_connection.failure = testCase.connectionFailure;
        m_approver.failure = testCase.approverFailure;

        EXPECT_EQ(Hello(Tracker, testCase.processId), std::make_pair(testCase.answer, Unwritten));
    }
    EXPECT_THAT(Traces(), Contains(::testing::Field(&TraceRecord::level, 300U)));
    EXPECT_THAT(Traces(), Not(Contains(::testing::Field(&TraceRecord::text, ::testing::HasSubstr("action: ")))));
}

TEST_F(DntSslFilter, DoesNotDecideAtTheCertificate)
{
    oxa::objptr_t<ssl::IConnectionFilter> filter;
    ASSERT_EQ(m_factory->CreateFilter(nullptr, filter.Receive()), oxa::result::Ok);
    std::uint32_t action = Unwritten;

    EXPECT_EQ(filter->OnServerCertificate(&m_connection, nullptr, &action), oxa::result::NotImplemented);
    EXPECT_EQ(action, Unwritten);
}

TEST_F(DntSslFilter, WantsAnEmptyOutParameter)
{
    EXPECT_EQ(m_factory->CreateFilter(&m_connection, nullptr), oxa::result::UnknownException);
    FakeFilter held;
    ssl::IConnectionFilter* out = &held;

    EXPECT_EQ(m_factory->CreateFilter(&m_connection, &out), oxa::result::UnknownException);

    EXPECT_EQ(out, &held);
    EXPECT_EQ(held.References(), 0U);
}

TEST(DntSslFilterMaking, NeedsAnApproverAndTheProcessServices)
{
    const auto monitor = wz::host::CreateProcessMonitor(Processes());
    const auto registry = wz::host::CreateSupportedProcessRegistry(Browsers());
    FakeApprover approver;
    wz::host::CoreServices core;
    core.locator.Publish<app_ctrl::IProcessMonitor>(monitor.Get());
    core.locator.Publish<app_ctrl::ISupportedProcessRegistry>(registry.Get());
    wz::host::ServiceLocator withoutRegistry(&core.locator);
    withoutRegistry.Fail(app_ctrl::ISupportedProcessRegistry::Iid, HostFailure);
    struct Case
    {
        oxa::IServiceLocator* locator;
        wz::dnt_facade::IProcessingApprover* approver;
        oxa::result_t answer;
    };
    for (const Case& testCase : {Case{&core.locator, nullptr, oxa::result::UnknownException},
                                 Case{&withoutRegistry, &approver, HostFailure}}) {
        const auto factory = wz::dnt::CreateSslConnectionFilterFactory(
            testCase.locator, oxa::objptr_t<wz::dnt_facade::IProcessingApprover>(testCase.approver));
        ssl::IConnectionFilter* filter = nullptr;

        EXPECT_EQ(factory->CreateFilter(nullptr, &filter), testCase.answer);

        EXPECT_EQ(filter, nullptr);
    }
    EXPECT_EQ(approver.References(), 0);
}

} // namespace
