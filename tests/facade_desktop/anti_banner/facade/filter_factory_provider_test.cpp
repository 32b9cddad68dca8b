// The filter factory provider as the host and the anti-banner task use it: made from the class
// table, asked for its two interfaces, for request filter factories and for TLS filters.
#include "filter_test_host.h"
#include "traffic_processing/ssl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace wz::tests::anti_banner {
namespace {

using ::testing::Contains;
using wz::anti_banner_facade::FilterFactoryParameters;
using wz::anti_banner_facade::IFilterFactoryProvider;
using wz::anti_banner_facade::ISslFilterFactory;
namespace ssl = traffic_processing::protocollers::ssl;

// Given to the service locator for one interface at a time and expected back as the answer of the
// factory call that needed that service.
constexpr auto HostFailure = static_cast<oxa::result_t>(0x80000221U);

using FactoryProvider = AntiBannerHost;

TEST_F(FactoryProvider, AnswersItsTwoInterfacesInOrder)
{
    const auto provider = Provider();
    struct Case
    {
        oxa::iid_t iid;
        // Null marks an interface the provider does not have; the expected code is derived from it
        // below.
        void* expected;
    };
    void* first = static_cast<IFilterFactoryProvider*>(provider.Get());
    // The temporary smart pointer lets go of its reference at the end of this statement. The
    // address is kept for comparison only, and the object stays alive through the provider held
    // above.
    void* second = oxa::query_interface_cast<ISslFilterFactory>(provider.Get()).Get();
    // Id 0 must give the same pointer as IFilterFactoryProvider, which makes that the provider's
    // first interface. The last id is one it does not implement.
    for (const Case& testCase : {Case{0, first}, Case{IFilterFactoryProvider::Iid, first},
                                 Case{ISslFilterFactory::Iid, second}, Case{0x33E592A7, nullptr}}) {
        SCOPED_TRACE(testCase.iid);
        // A refusal is to clear what the caller had.
        int unset = 0;
        // Starts at a real address so that a null afterwards proves the call cleared it. Starting
        // from null would hide a refusal that leaves the output alone.
        void* found = &unset;
        const oxa::result_t answer = provider->QueryInterface(testCase.iid, &found);
        EXPECT_EQ(answer, testCase.expected != nullptr ? oxa::result::Ok : oxa::result::NoInterface);
        EXPECT_EQ(found, testCase.expected);
        if (found != nullptr) {
            // A successful query hands over a reference, which has to be given back here or the
            // provider would outlive the test.
            static_cast<oxa::IObject*>(found)->Release();
        }
    }
    // If both interfaces shared one address, the table above could not show which of them was
    // returned.
    EXPECT_NE(first, second);
}

TEST_F(FactoryProvider, RefusesAMissingAnalyzerOrSink)
{
    const auto provider = Provider();
    // One pointer is missing in each set, so neither check can hide behind the other.
    for (const FilterFactoryParameters& parameters :
         {FilterFactoryParameters{nullptr, &eventSink}, FilterFactoryParameters{&analyzer, nullptr}}) {
        pipeline::IRequestFilterFactory* factory = nullptr;
        EXPECT_EQ(provider->CreateFilterFactory(parameters, &factory), oxa::result::UnknownException);
        EXPECT_EQ(factory, nullptr);
    }
    const FilterFactoryParameters parameters{&analyzer, &eventSink};
    EXPECT_EQ(provider->CreateFilterFactory(parameters, nullptr), oxa::result::UnknownException);
    // Three refused calls, three records: no analyzer, no sink, and no place for the result.
    EXPECT_THAT(FilterRecordsWith("CheckFailedException"), ::testing::SizeIs(3));
}

class FactoryServices : public AntiBannerHost, public ::testing::WithParamInterface<oxa::iid_t>
{};

TEST_P(FactoryServices, AMissingOneFailsTheFactory)
{
    const auto provider = Provider();
    // Set after the provider exists, so the failure strikes the lookup made by CreateFilterFactory
    // and not the making of the provider.
    core.locator.Fail(GetParam(), HostFailure);

    const FilterFactoryParameters parameters{&analyzer, &eventSink};
    pipeline::IRequestFilterFactory* factory = nullptr;
    EXPECT_EQ(provider->CreateFilterFactory(parameters, &factory), HostFailure);
    EXPECT_EQ(factory, nullptr);
}

// Each of these services is needed when the factory is created. A missing one is reported at once
// with the locator's own code, not later when a request arrives.
INSTANTIATE_TEST_SUITE_P(Services, FactoryServices,
                         ::testing::Values(app_ctrl::IProcessMonitor::Iid, app_ctrl::IProcessInfoProvider::Iid,
                                           app_ctrl::ICultureProvider::Iid,
                                           wz::anti_banner_facade::IResponseServiceProvider::Iid));

// The factory holds the task's analyzer and sink until it goes (checked as the fixture ends).
TEST_F(FactoryProvider, EachFactoryHoldsTheTasksAnalyzerAndSink)
{
    // Kept in a local because the counts below are only there while the factory lives.
    const auto factory = Factory();

    // Exactly one reference on each: none would let the task's objects go while the factory still
    // uses them, and a second would need a matching release.
    EXPECT_EQ(analyzer.References(), 1);
    EXPECT_EQ(eventSink.References(), 1);
}

TEST_F(FactoryProvider, MakesANewTlsFilterForEachConnection)
{
    const auto filters = oxa::query_interface_cast<ISslFilterFactory>(Provider().Get());

    oxa::objptr_t<ssl::IConnectionFilter> first;
    oxa::objptr_t<ssl::IConnectionFilter> second;
    ASSERT_EQ(filters->CreateSslFilter(first.Receive()), oxa::result::Ok);
    ASSERT_EQ(filters->CreateSslFilter(second.Receive()), oxa::result::Ok);

    // Both filters are alive at this point, so different addresses really mean two objects and not
    // one address used again.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_TRUE(oxa::query_interface_cast<ssl::IConnectionFilter>(first.Get()));
    // Contains, not an exact list, since the tracer also holds whatever else the host's set-up
    // recorded.
    EXPECT_THAT(core.tracer.Records(), Contains(host::TraceRecord{700, "DecodingSslFilter created"}));
    EXPECT_EQ(filters->CreateSslFilter(nullptr), oxa::result::UnknownException);
}

TEST_F(FactoryProvider, ATlsFilterNeedsTheRegistryAndTheProcessMonitor)
{
    const auto filters = oxa::query_interface_cast<ISslFilterFactory>(Provider().Get());
    // The provider and its TLS interface already exist here, so both services are evidently looked
    // up anew by each CreateSslFilter call.
    for (const oxa::iid_t iid : {app_ctrl::ISupportedProcessRegistry::Iid, app_ctrl::IProcessMonitor::Iid}) {
        core.locator.Fail(iid, HostFailure);
        ssl::IConnectionFilter* filter = nullptr;
        EXPECT_EQ(filters->CreateSslFilter(&filter), HostFailure);
        EXPECT_EQ(filter, nullptr);
    }
}

} // namespace
} // namespace wz::tests::anti_banner
