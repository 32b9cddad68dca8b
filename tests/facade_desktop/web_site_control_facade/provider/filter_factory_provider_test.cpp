// The filter factory provider as the host makes it from the class table and a feature asks it for
// factories: what it needs of the host, what it refuses, and the lifetime of a factory's session
// filter.
#include "../filter_test_host.h"
#include "traffic_processing/http_message_factory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace wz::tests::web_site_control {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr auto CheckFailed = static_cast<oxa::result_t>(0x80000072U);

class ProviderTest : public FilterHost
{};

TEST_F(ProviderTest, NeedsTheProcessMonitor)
{
    core.locator.Fail(app_ctrl::IProcessMonitor::Iid, HostFailure);

    oxa::objptr_t<IFilterFactoryProvider> provider;
    EXPECT_EQ(Create(provider), HostFailure);
    EXPECT_FALSE(provider);
}

TEST_F(ProviderTest, AnswersItsInterfaceAndTheIdZeroOnly)
{
    IFilterFactoryProvider& provider = Provider();

    for (const oxa::iid_t iid : {oxa::iid_t{0}, IFilterFactoryProvider::Iid}) {
        oxa::objptr_t<oxa::IObject> answered;
        EXPECT_EQ(provider.QueryInterface(iid, answered.ReceiveObject()), oxa::result::Ok) << iid;
        EXPECT_EQ(answered.Get(), static_cast<oxa::IObject*>(&provider));
    }
    oxa::objptr_t<oxa::IObject> other;
    EXPECT_NE(provider.QueryInterface(pipeline::IRequestFilterFactory::Iid, other.ReceiveObject()), oxa::result::Ok);
    EXPECT_FALSE(other);
}

// What makes either factory fail, and with what.
enum class Spoiled : std::uint8_t
{
    NoOptions,
    NoServices,
    NoProducer,
    BothLinkWays,
    NoMessageFactory,
};

struct Refusal
{
    const char* name;
    Spoiled spoiled;
    oxa::result_t code;
};

class ProviderRefusals : public ProviderTest, public ::testing::WithParamInterface<Refusal>
{};

TEST_P(ProviderRefusals, FailBothFactoriesAndHandNoneOut)
{
    const Spoiled spoiled = GetParam().spoiled;
    IFilterFactoryProvider& provider = Provider();
    const FilterOptions options;
    FilterServices services = PageServices();
    if (spoiled == Spoiled::BothLinkWays) {
        services.sessionFilterHost = pipeline.Links().SessionFilterHost();
    }
    if (spoiled == Spoiled::NoMessageFactory) {
        core.locator.Fail(http::IHttpMessageFactory::Iid, HostFailure);
    }
    const FilterOptions* const optionsArgument = spoiled == Spoiled::NoOptions ? nullptr : &options;
    const FilterServices* const servicesArgument = spoiled == Spoiled::NoServices ? nullptr : &services;
    const bool producer = spoiled != Spoiled::NoProducer;

    oxa::objptr_t<pipeline::IRequestFilterFactory> request;
    oxa::objptr_t<pipeline::IResponseFilterFactory> response;
    EXPECT_EQ(provider.CreateRequestFilterFactory(optionsArgument, servicesArgument, producer ? &analyzer : nullptr,
                                                  request.Receive()),
              GetParam().code);
    EXPECT_EQ(provider.CreateResponseFilterFactory(optionsArgument, servicesArgument, producer ? &sessions : nullptr,
                                                   response.Receive()),
              GetParam().code);
    EXPECT_FALSE(request);
    EXPECT_FALSE(response);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ProviderRefusals,
                         ::testing::Values(Refusal{"NoOptions", Spoiled::NoOptions, CheckFailed},
                                           Refusal{"NoServices", Spoiled::NoServices, CheckFailed},
                                           Refusal{"NoProducer", Spoiled::NoProducer, CheckFailed},
                                           Refusal{"BothLinkWays", Spoiled::BothLinkWays, CheckFailed},
                                           Refusal{"NoMessageFactory", Spoiled::NoMessageFactory, HostFailure}),
                         [](const ::testing::TestParamInfo<Refusal>& refusal) {
                             return std::string(refusal.param.name);
                         });

TEST_F(ProviderTest, ARefusedSessionFilterFailsTheFactory)
{
    pipeline.Links().Fail(host::CustomUrlStep::SessionFilterRegistration, HostFailure);
    const FilterServices services = TokenServices();

    EXPECT_EQ(MakeRequestFactory(FilterOptions{}, services), HostFailure);
    EXPECT_EQ(MakeResponseFactory(FilterOptions{}, services), HostFailure);
    EXPECT_FALSE(requestProbe.factory);
    EXPECT_FALSE(responseProbe.factory);
}

// Releasing a factory (and the filters it made) ends its session filter: its links lead nowhere.
TEST_F(ProviderTest, AFactorysTokenLinksLastAsLongAsTheFactory)
{
    ASSERT_EQ(MakeRequestFactory(FilterOptions{}, TokenServices()), oxa::result::Ok);
    oxa::objptr_t<pipeline::IHttpFilterRegistrar> registrar;
    ASSERT_EQ(pipeline.Service()->GetRegistrar(registrar.Receive()), oxa::result::Ok);
    const pipeline::FilterDescriptor descriptor{FilterId, 0, 1, {}};
    const pipeline::SslFilterBinding noTls;
    pipeline::RegistrationCookie cookie;
    ASSERT_EQ(registrar->RegisterRequestFilter(&descriptor, requestProbe.factory.Get(), &noTls, &cookie),
              oxa::result::Ok);
    analyzer.answer = FinalDeny();
    Run();
    ASSERT_THAT(pages.requests, SizeIs(1));
    Exchange followed;
    followed.url = Text(pages.requests.front().falsePositiveLink);
    ASSERT_EQ(Run(followed).link, oxa::result::Ok);

    ASSERT_EQ(registrar->UnregisterRequestFilter(cookie), oxa::result::Ok);
    requestProbe.factory.Reset();
    const host::ExchangeReport afterwards = Run(followed);

    EXPECT_FALSE(afterwards.link);
    EXPECT_THAT(feedback.reports, SizeIs(1));
}

// Each provider has a key of its own: a token of one is refused by the session filter of another.
TEST_F(ProviderTest, AnotherProvidersTokenReportsNothing)
{
    oxa::objptr_t<IFilterFactoryProvider> other;
    ASSERT_EQ(Create(other), oxa::result::Ok);
    const FilterOptions options;
    const FilterServices services = TokenServices();
    oxa::objptr_t<pipeline::IRequestFilterFactory> otherFactory;
    ASSERT_EQ(other->CreateRequestFilterFactory(&options, &services, &analyzer, otherFactory.Receive()),
              oxa::result::Ok);
    analyzer.answer = FinalDeny();
    {
        oxa::objptr_t<pipeline::IHttpFilterRegistrar> registrar;
        ASSERT_EQ(pipeline.Service()->GetRegistrar(registrar.Receive()), oxa::result::Ok);
        const pipeline::FilterDescriptor descriptor{FilterId, 0, 1, {}};
        const pipeline::SslFilterBinding noTls;
        pipeline::RegistrationCookie cookie;
        ASSERT_EQ(registrar->RegisterRequestFilter(&descriptor, otherFactory.Get(), &noTls, &cookie), oxa::result::Ok);
        Run();
        ASSERT_EQ(registrar->UnregisterRequestFilter(cookie), oxa::result::Ok);
    }
    ASSERT_EQ(MakeRequestFactory(options, services), oxa::result::Ok);
    Register();
    Run();
    ASSERT_THAT(pages.requests, SizeIs(2));

    // The link of this provider's filter with the token that the other provider made.
    const std::string theirs = Text(pages.requests[0].falsePositiveLink);
    const std::string ours = Text(pages.requests[1].falsePositiveLink);
    const auto token = [](const std::string& link) { return link.substr(link.find("?token=")); };
    Exchange forged;
    forged.url = ours.substr(0, ours.find("?token=")) + token(theirs);
    otherFactory.Reset();
    other.Reset();

    const host::ExchangeReport report = Run(forged);

    EXPECT_EQ(report.link, CheckFailed);
    EXPECT_THAT(feedback.reports, IsEmpty());
}

} // namespace
} // namespace wz::tests::web_site_control
