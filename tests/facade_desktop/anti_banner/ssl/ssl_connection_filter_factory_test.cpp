// The anti-banner TLS connection filter factory: the facade's decoding filters that it hands the
// host, its checks of the out parameter, and the whole TLS step of the stand-in pipeline in front
// of the anti-banner HTTP filter.
#include "../facade/filter_test_host.h"
#include "facade_desktop/anti_banner/ssl/ssl_connection_filter_factory.h"
#include "host/service_locator.h"
#include "internal/oxa/exception.h"
#include "tests/support/fake_object.h"
#include "traffic_processing/ssl.h"
#include "wz/anti_banner_facade/filter_factory_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace wz::tests::anti_banner {
namespace {

namespace ssl = traffic_processing::protocollers::ssl;
using wz::anti_banner_facade::ISslFilterFactory;

// Tests the factory in two setups. SslFactory publishes a fake facade and calls CreateFilter
// directly, to see which pointer, code and reference count come out. TlsStep publishes a real
// provider as the facade, puts the factory into the TLS binding of the HTTP filter and reads the
// decision from a whole exchange. In both, the facade must be in the locator before the factory is
// made, and the factory must be gone before references and blocks are counted.
constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);
constexpr std::uint32_t TlsFilterId = 42;

// Serves by its address and its reference count; the tests that use it do not run a connection
// through it.
class FakeConnectionFilter final : public test::FakeObject<ssl::IConnectionFilter>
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

// Hands out `filter`, or answers `failure`; counts its calls.
class FakeFacade final : public host::HostObject<ISslFilterFactory>
{
public:
    oxa::result_t CreateSslFilter(ssl::IConnectionFilter** out) noexcept override
    {
        // Counted before the failure check, so a failing call counts as well: one success and one
        // failure make 2.
        ++calls;
        if (oxa::Failed(failure)) {
            return failure;
        }
        // The reference is the caller's to release; `filter` itself is a member and lives as long
        // as the facade.
        filter.AddRef();
        *out = &filter;
        return oxa::result::Ok;
    }

    FakeConnectionFilter filter;
    oxa::result_t failure = oxa::result::Ok;
    int calls = 0;
};

class SslFactory : public ::testing::Test
{
protected:
    SslFactory()
    {
        // Comes first because making the factory looks the facade up and throws when it cannot be
        // had.
        locator.Publish<ISslFilterFactory>(&facade);
        factory = wz::anti_banner::CreateSslConnectionFilterFactory(&locator);
    }
    ~SslFactory() override
    {
        // Releases the factory while `core` and `locator` still exist, and before the block count,
        // which would otherwise include it.
        factory.Reset();
        EXPECT_EQ(facade.filter.References(), 0U);
        EXPECT_EQ(core.allocator.LiveBlocks(), 0U);
    }

public:
    FakeFacade facade;
    host::CoreServices core;
    // Built on core.locator, so it has to be declared after `core`.
    host::ServiceLocator locator{&core.locator};
    oxa::objptr_t<ssl::IConnectionFilterFactory> factory;
};

TEST_F(SslFactory, HandsOutTheFacadesFilterOrItsFailure)
{
    oxa::objptr_t<ssl::IConnectionFilter> filter;
    EXPECT_EQ(factory->CreateFilter(nullptr, filter.Receive()), oxa::result::Ok);
    EXPECT_EQ(filter.Get(), &facade.filter);
    filter.Reset();

    facade.failure = HostFailure;
    // Starts as null because the factory refuses a filled out parameter, and must still be null
    // after the failure.
    ssl::IConnectionFilter* failed = nullptr;
    EXPECT_EQ(factory->CreateFilter(nullptr, &failed), HostFailure);
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(facade.calls, 2);
}

// Covers both refusals, a null out parameter and one that already points to a filter.
TEST_F(SslFactory, WantsAnEmptyOutParameter)
{
    EXPECT_EQ(factory->CreateFilter(nullptr, nullptr), oxa::result::UnknownException);
    FakeConnectionFilter held;
    ssl::IConnectionFilter* out = &held;
    EXPECT_EQ(factory->CreateFilter(nullptr, &out), oxa::result::UnknownException);
    // The old pointer is left in place, neither overwritten nor cleared, and the facade is not
    // asked: the check comes before the call.
    EXPECT_EQ(out, &held);
    EXPECT_EQ(facade.calls, 0);
}

TEST(SslFactoryWithoutFacade, CannotBeMade)
{
    host::CoreServices core;
    core.locator.Fail(ISslFilterFactory::Iid, HostFailure);
    // Caught by hand and not with EXPECT_THROW, so that the code and the interface ID in the
    // exception can be checked too.
    try {
        wz::anti_banner::CreateSslConnectionFilterFactory(&core.locator);
        ADD_FAILURE() << "made without the facade";
    } catch (const oxa::GetInterfaceException& failure) {
        EXPECT_EQ(failure.Code(), HostFailure);
        EXPECT_EQ(failure.Iid(), ISslFilterFactory::Iid);
    }
    // The throw must leave nothing allocated behind.
    EXPECT_EQ(core.allocator.LiveBlocks(), 0U);
}

// The real facade behind the factory, bound to the anti-banner HTTP filter in the stand-in
// pipeline: only a decoded connection reaches the HTTP filter.
class TlsStep : public AntiBannerHost
{
protected:
    TlsStep()
    {
        m_provider = Provider();
        // The cast's temporary is gone after this line; m_provider keeps the real facade for the
        // life of the fixture.
        m_locator.Publish<ISslFilterFactory>(oxa::query_interface_cast<ISslFilterFactory>(m_provider.Get()).Get());
        pipeline::SslFilterBinding binding;
        binding.factory = wz::anti_banner::CreateSslConnectionFilterFactory(&m_locator);
        binding.filterId = TlsFilterId;
        binding.present = true;
        // Register makes a second provider for the HTTP side, so the TLS facade and the HTTP
        // filter factory come from different provider objects.
        Register(binding);
    }
    // Repeats part of the base destructor because of the order: the TLS factory in the binding was
    // made from m_locator, which is destroyed before the base destructor would clear the pipeline.
    ~TlsStep() override
    {
        probe.factory.Reset();
        pipeline.Clear();
        m_provider.Reset();
    }

    host::ExchangeReport RunOverTls(const std::optional<std::string>& serverName, std::uint32_t processId)
    {
        Request request;
        request.url = "https://ads.example.net/b.png";
        request.processId = processId;
        // A missing server name is passed on as an empty string, while the second name stays the
        // same.
        request.tls = host::TlsRequest{serverName.value_or(""), "ads.example.net"};
        return Run(request);
    }

private:
    oxa::objptr_t<wz::anti_banner_facade::IFilterFactoryProvider> m_provider;
    host::ServiceLocator m_locator{&core.locator};
};

TEST_F(TlsStep, DecodesForASupportedBrowserThatNamesItsServer)
{
    struct Case
    {
        std::optional<std::string> serverName;
        std::uint32_t processId;
        host::TlsDecision decision;
    };
    // The first case has both a server name and a supported browser. Each of the others lacks one
    // of the two, which is enough for the connection to pass undecoded.
    for (const Case& testCase : {Case{"ads.example.net", BrowserPid, host::TlsDecision::Decode},
                                 Case{std::nullopt, BrowserPid, host::TlsDecision::Pass},
                                 Case{"ads.example.net", ToolPid, host::TlsDecision::Pass}}) {
        SCOPED_TRACE(testCase.processId);
        // The analyzer keeps questions across runs, so without this the counts below would add up
        // over the cases.
        analyzer.questions.Clear();

        const auto report = RunOverTls(testCase.serverName, testCase.processId);

        EXPECT_EQ(report.tls, testCase.decision);
        // The HTTP filter asks the analyzer once for a decoded request; no question at all shows
        // that the request did not reach it.
        EXPECT_EQ(analyzer.questions.Count(), testCase.decision == host::TlsDecision::Decode ? 1U : 0U);
    }
}

} // namespace
} // namespace wz::tests::anti_banner
