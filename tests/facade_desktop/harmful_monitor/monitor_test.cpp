// The harmful monitor as the host uses it: a monitor from the class table, a session that hands
// the filter factory provider its parts and registers both sides with the TLS filter, and the
// release that removes them again.
#include "harmful_test_host.h"
#include "internal/oxa/object_base.h"
#include "tests/support/pattern_matchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace wz::tests::harmful_monitor {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Trace level of the life cycle messages; the life cycle test below skips records of other levels.
constexpr std::uint32_t Info = 700;

using MonitorTest = HarmfulHost;

// Follows one session from start to release. The settings block adware only, yet both sides are
// registered all the same, because the settings decide verdicts and not which filters exist.
TEST_F(MonitorTest, HandsTheProviderItsPartsAndRegistersBothSidesWithTheTlsFilter)
{
    ASSERT_EQ(Start({1, 0}), oxa::result::Ok);
    // FAIL returns from the test body, so the dereferences below are never reached with an empty
    // optional.
    if (!provider.requests || !provider.responses) {
        FAIL() << "the provider made no filter factories";
    }

    for (const auto* given : {&*provider.requests, &*provider.responses}) {
        EXPECT_EQ(given->options.skipTrustedUrl, 0);
        EXPECT_EQ(given->options.useContentBlocker, 1);
        EXPECT_TRUE(given->services.verdictFeedback);
        EXPECT_TRUE(given->services.responseProvider);
        EXPECT_EQ(given->services.urlFilterRegistry.Get(), &customUrls.registry);
        EXPECT_FALSE(given->services.sessionFilterHost);
        EXPECT_TRUE(given->services.contentBlockerFactory);
    }
    // The loop only shows that each side has a feedback object. This line shows that it is one and
    // the same object, so a report made through either side ends up in one place.
    EXPECT_EQ(provider.requests->services.verdictFeedback, provider.responses->services.verdictFeedback);
    EXPECT_TRUE(provider.analyzer && provider.sessions);

    // This is a reference and not a copy, so the removals made by the release further down show up
    // in it as well.
    const auto& calls = pipeline.registrar.calls;
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].call, "request");
    EXPECT_EQ(calls[0].descriptor.filterId, 0x51F74BB3U);
    EXPECT_EQ(calls[0].descriptor.mode, 0U);
    EXPECT_EQ(calls[1].call, "response");
    EXPECT_EQ(calls[1].descriptor.filterId, 0x323B25B3U);
    EXPECT_EQ(calls[1].descriptor.mode, 2U);
    for (const auto& call : calls) {
        EXPECT_EQ(call.descriptor.order, 10U);
        EXPECT_THAT(call.descriptor.transformerClassIds, IsEmpty());
        EXPECT_TRUE(call.tlsPresent && call.tlsFactory);
        EXPECT_EQ(call.tlsFilterId, 0x5F7B7F27U);
        EXPECT_EQ(call.tlsValue, 10U);
    }
    // The request side warms the cache, the response side asks the cache first.
    EXPECT_THAT(cloud.AnalyzerModes(),
                ElementsAre(url_reputation::AnalyzerMode::CloudOnly, url_reputation::AnalyzerMode::CacheAndCloud));

    // Releasing the session undoes the registrations in reverse order: the response side,
    // registered second, goes first and the request side follows.
    monitorSession.Reset();
    ASSERT_EQ(calls.size(), 4U);
    EXPECT_EQ(calls[2].call, "-response 2");
    EXPECT_EQ(calls[3].call, "-request 1");
}

// The session is still held when the monitor is released, so the closing message also shows that a
// session does not keep its monitor alive.
TEST_F(MonitorTest, TracesItsLifeAndEachSessionsSettings)
{
    // The 7 must come out in the trace as blockOther: 1, because a setting counts as on when it is
    // not zero.
    ASSERT_EQ(Start({0, 7}), oxa::result::Ok);
    monitor.Reset();

    std::vector<std::string> infos;
    for (const auto& record : core.tracer.Records()) {
        if (record.level == Info) {
            infos.push_back(record.text);
        }
    }
    // Six is the number of messages checked below, and the assertion also guards the access to the
    // second element.
    ASSERT_GE(infos.size(), 6U);
    EXPECT_EQ(infos.front(), "Monitor created");
    EXPECT_THAT(infos[1], wz::test::MatchesPattern("Create session\\.\\.\\. begin, instance = 0x[0-9a-f]+, "
                                                   "settings = \\{ blockAdware: 0, blockOther: 1 \\}"));
    // Contains fixes only that these messages are present; the order is checked for the first two
    // and the last.
    EXPECT_THAT(infos, Contains("Register filters... begin"));
    EXPECT_THAT(infos, Contains("Register filters... done"));
    EXPECT_THAT(infos, Contains("Create session... done"));
    EXPECT_EQ(infos.back(), "Monitor destroyed");
}

TEST_F(MonitorTest, TwoSessionsRegisterTwoSetsOfFilters)
{
    ASSERT_EQ(Start({1, 1}), oxa::result::Ok);
    // Moving the first session out keeps it alive while Start fills monitorSession again, so the
    // four calls counted below are two registrations for each session and no removal.
    oxa::objptr_t<harmful::IMonitorSession> first = std::move(monitorSession);
    ASSERT_EQ(Start({1, 1}), oxa::result::Ok);
    EXPECT_EQ(pipeline.registrar.calls.size(), 4U);
    first.Reset();
    // The session removes its own request registration, number 1, and leaves the second session's
    // alone.
    EXPECT_EQ(pipeline.registrar.calls.back().call, "-request 1");
}

TEST_F(MonitorTest, AFailureLeavesNoSessionAndNothingRegistered)
{
    struct Case
    {
        const char* name;
        // Points at the result that a part of the host will answer with, so the loop can set the
        // failure and put it back.
        oxa::result_t* failure;
    };
    const std::vector<Case> cases = {
        {"refused response side", &pipeline.registrar.responseFailure},
        {"no response factory", &provider.responseFailure},
        {"no image blocker factory", &browser.imageFactoryFailure},
        {"no category analyzer", &cloud.analyzerFailure},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        *testCase.failure = HostFailure;
        // The code of the failing part has to come through unchanged, without being turned into a
        // general error.
        EXPECT_EQ(Start({1, 1}), HostFailure);
        EXPECT_FALSE(monitorSession);
        *testCase.failure = oxa::result::Ok;
        provider.Forget();
    }
    // Only the refused response side had its request side registered, and removed.
    EXPECT_THAT(pipeline.registrar.calls, ElementsAre(testing::Field(&SideRegistration::call, "request"),
                                                      testing::Field(&SideRegistration::call, "-request 1")));
}

// A missing approver and a missing event sink are each refused before any filter is registered.
// The monitor is made directly here, so the test can choose the callbacks itself.
TEST_F(MonitorTest, NeedsBothCallbacks)
{
    monitor = MakeMonitor();
    EXPECT_EQ(monitor->CreateSession({nullptr, &events}, {1, 1}, monitorSession.Receive()),
              oxa::result::UnknownException);
    EXPECT_EQ(monitor->CreateSession({&approver, nullptr}, {1, 1}, monitorSession.Receive()),
              oxa::result::UnknownException);
    EXPECT_THAT(pipeline.registrar.calls, IsEmpty());
}

// Whether the module's class factory makes a monitor with `locator`.
bool MonitorIsMade(oxa::IServiceLocator* locator)
{
    oxa::objptr_t<oxa::IObjectFactory> factory;
    // A class table without the monitor is reported as a failure of its own. Returning false alone
    // would let a test that expects no monitor pass for the wrong reason.
    if (oxa::Failed(oxa::GetClassObjectFactory<harmful::Monitor>(locator, factory.Receive())) || !factory) {
        ADD_FAILURE() << "the class table has no monitor";
        return false;
    }
    oxa::objptr_t<harmful::IMonitor> made;
    return oxa::Succeeded(factory->CreateInstance(locator, harmful::IMonitor::Iid, made.ReceiveObject())) &&
           static_cast<bool>(made);
}

TEST_F(MonitorTest, CannotBeMadeWithoutTheProcessServicesOfItsPages)
{
    // Built on the core locator with nothing added to it, so the class is found in the table but
    // its creation has to fail.
    host::ServiceLocator bare(&core.locator);
    EXPECT_FALSE(MonitorIsMade(&bare));
}

} // namespace
} // namespace wz::tests::harmful_monitor
