/*
 * Tests the domain time source in two layers. ActiveDirectoryApiAccessor runs over a fake
 * DomainController, which shows how result codes and time-of-day fields become a UTC time or an
 * exception. TimeControlActiveDirectory then runs over that accessor, or over a scripted one, and
 * must ask for the domain name first and pass it on as the server to ask for the time. Where the
 * accessor throws, the source must answer false and leave the caller's time as it was.
 */
#include "internal/oxa/datetime/date_time.h"
#include "internal/platform/domain_controller.h"
#include "services/time_control/sources/time_control_active_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using oxa::platform::DomainController;
using oxa::platform::NetworkTimeOfDay;
using wz::services::time_control_internal::ActiveDirectoryApiAccessor;
using wz::services::time_control_internal::IActiveDirectoryApiAccessor;
using wz::services::time_control_internal::TimeControlActiveDirectory;

// 2021-03-04 05:06:07.000 UTC.
constexpr std::uint64_t MarchFourth = 132'593'079'670'000'000;
// The hundredths are not zero so that dropping them shows: 05:06:07.89 must give exactly
// MarchFourth, while keeping them would add 8,900,000 ticks.
constexpr NetworkTimeOfDay MarchFourthOfDay{
    .year = 2021, .month = 3, .day = 4, .hours = 5, .minutes = 6, .seconds = 7, .hundredths = 89};
// Put into the output before a call that must fail, so that any write to it is noticed.
constexpr std::uint64_t Untouched = 42;

// What the system's functions answer, and the server they were asked about.
struct ControllerScript
{
    oxa::result_t domainResult = oxa::result::Ok;
    std::u16string domain = u"corp.example.com";
    oxa::result_t timeResult = oxa::result::Ok;
    NetworkTimeOfDay timeOfDay = MarchFourthOfDay;
    // Written by the fake, not by the test: the server name that the last GetNetworkTime call
    // received.
    std::u16string askedServer;
};

class FakeDomainController final : public DomainController
{
public:
    explicit FakeDomainController(ControllerScript& script) : m_script(script)
    {}

    oxa::result_t FindTimeServerDomain(std::u16string& domain) noexcept override
    {
        // A failing system leaves the output as garbage; the accessor must not take it.
        domain = m_script.domainResult == oxa::result::Ok ? m_script.domain : u"garbage";
        return m_script.domainResult;
    }

    oxa::result_t GetNetworkTime(const std::u16string& server, NetworkTimeOfDay& time) noexcept override
    {
        m_script.askedServer = server;
        // The fields are filled in even when the result is a failure, so an accessor that ignored
        // the result would come up with a plausible time.
        time = m_script.timeOfDay;
        return m_script.timeResult;
    }

private:
    ControllerScript& m_script;
};

class AccessorOverFakeController : public ::testing::Test
{
protected:
    // Must stay declared before m_accessor: the fake inside the accessor keeps a reference to it,
    // and members are destroyed in reverse order.
    ControllerScript m_script;
    std::shared_ptr<ActiveDirectoryApiAccessor> m_accessor =
        std::make_shared<ActiveDirectoryApiAccessor>(std::make_unique<FakeDomainController>(m_script));
};

TEST_F(AccessorOverFakeController, GivesTheDomainsName)
{
    oxa::string16_t domain;
    m_accessor->GetDomainName(domain);
    EXPECT_EQ(domain, oxa::string16_t(u"corp.example.com"));
}

TEST_F(AccessorOverFakeController, GivesTheTimeOfDayAsUtcInWholeSeconds)
{
    std::uint64_t time = 0;
    m_accessor->GetNetworkTime(time, oxa::string16_t(u"dc.example.com"));

    EXPECT_EQ(time, MarchFourth);
    EXPECT_EQ(m_script.askedServer, u"dc.example.com");
}

TEST_F(AccessorOverFakeController, SourceAsksTheTimeOfTheDomainItFound)
{
    TimeControlActiveDirectory source(m_accessor);
    std::uint64_t time = 0;

    EXPECT_TRUE(source.GetTime(time));
    EXPECT_EQ(time, MarchFourth);
    // The name found by the first call is handed to the second as the server, with no controller
    // name looked up in between.
    EXPECT_EQ(m_script.askedServer, u"corp.example.com");
}

TEST_F(AccessorOverFakeController, SourceHasNoTimeWhenTheServerGivesImpossibleFields)
{
    // The system reports success here and only the fields are wrong, so the failure comes from the
    // conversion to ticks. The accessor lets that exception out, and the source turns it into
    // false.
    m_script.timeOfDay.month = 13;
    EXPECT_THROW(
        {
            std::uint64_t time = 0;
            m_accessor->GetNetworkTime(time, oxa::string16_t(u"dc.example.com"));
        },
        oxa::datetime::TimeSystemError);

    TimeControlActiveDirectory source(m_accessor);
    std::uint64_t time = Untouched;
    EXPECT_FALSE(source.GetTime(time));
    EXPECT_EQ(time, Untouched);
}

struct FailureCase
{
    const char* name;
    oxa::result_t domainResult;
    oxa::result_t timeResult;
    const char* text;
};

void PrintTo(const FailureCase& failure, std::ostream* out)
{
    *out << failure.name;
}

// The fixture brings the script and the accessor, and WithParamInterface adds the parameter
// without a second ::testing::Test base.
class AccessorFailures : public AccessorOverFakeController, public ::testing::WithParamInterface<FailureCase>
{};

TEST_P(AccessorFailures, ThrowTheirTextAndLeaveTheSourceWithoutTime)
{
    const auto& [name, domainResult, timeResult, text] = GetParam();
    m_script.domainResult = domainResult;
    m_script.timeResult = timeResult;

    // Makes both calls in the order the source needs them. With a failing domain lookup the first
    // one throws and the time is not asked for; with a refused time the first passes and the
    // second throws.
    const auto ask = [this] {
        oxa::string16_t domain;
        m_accessor->GetDomainName(domain);
        std::uint64_t time = 0;
        m_accessor->GetNetworkTime(time, domain);
    };
    try {
        ask();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), text);
    }

    // The same script again, now through the source: the exception seen above must not reach the
    // caller.
    TimeControlActiveDirectory source(m_accessor);
    std::uint64_t time = Untouched;
    EXPECT_FALSE(source.GetTime(time));
    EXPECT_EQ(time, Untouched);
}

// One step fails per case while the other is set to Ok, so the text shows which call threw.
INSTANTIATE_TEST_SUITE_P(Failures, AccessorFailures,
                         ::testing::Values(FailureCase{"NoDomain", oxa::result::NotFound, oxa::result::Ok,
                                                       "could not find domain controller"},
                                           FailureCase{"TimeRefused", oxa::result::Ok,
                                                       static_cast<oxa::result_t>(0x80070035U),
                                                       "could not get network time"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(AccessorOnThisPlatform, ConstructsButFindsNoDomain)
{
    // Built without a fake, so the accessor uses its default controller. Construction must succeed
    // even where no domain can be found; the failure appears when the name is asked for, with the
    // same text as a NotFound from the fake.
    auto accessor = std::make_shared<ActiveDirectoryApiAccessor>();
    oxa::string16_t domain;
    try {
        accessor->GetDomainName(domain);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "could not find domain controller");
    }

    TimeControlActiveDirectory source(accessor);
    std::uint64_t time = Untouched;
    EXPECT_FALSE(source.GetTime(time));
}

// An accessor that answers or throws as the test says.
class ScriptedAccessor final : public IActiveDirectoryApiAccessor
{
public:
    // The hooks do nothing by default, so an unarranged accessor answers successfully.
    std::function<void()> onDomain = [] {};
    std::function<void()> onTime = [] {};

    void GetDomainName(oxa::string16_t& domain) override
    {
        onDomain();
        domain = oxa::string16_t(u"corp.example.com");
    }

    void GetNetworkTime(std::uint64_t& time, const oxa::string16_t& server) override
    {
        // Checks on every call that the source passes on the name it got from GetDomainName.
        EXPECT_EQ(server, oxa::string16_t(u"corp.example.com"));
        // Runs before the time is written, so a hook that throws leaves the output alone, as a
        // failed call would.
        onTime();
        time = MarchFourth;
    }
};

TEST(ActiveDirectorySource, AnswersTheAccessorsTime)
{
    TimeControlActiveDirectory source(std::make_shared<ScriptedAccessor>());
    std::uint64_t time = 0;
    EXPECT_TRUE(source.GetTime(time));
    EXPECT_EQ(time, MarchFourth);
}

// The case holds a function and not a ready accessor, so each test run arranges a fresh one of its
// own.
struct ThrowCase
{
    const char* name;
    std::function<void(ScriptedAccessor&)> arrange;
};

void PrintTo(const ThrowCase& throwing, std::ostream* out)
{
    *out << throwing.name;
}

class ActiveDirectorySourceThrows : public ::testing::TestWithParam<ThrowCase>
{};

TEST_P(ActiveDirectorySourceThrows, AnswersFalseAndKeepsTheTime)
{
    auto accessor = std::make_shared<ScriptedAccessor>();
    GetParam().arrange(*accessor);
    TimeControlActiveDirectory source(accessor);

    std::uint64_t time = Untouched;
    EXPECT_FALSE(source.GetTime(time));
    EXPECT_EQ(time, Untouched);
}

// The cases throw at either step and with different exception types, so the source cannot pass by
// handling std::runtime_error from one call alone.
INSTANTIATE_TEST_SUITE_P(
    Throws, ActiveDirectorySourceThrows,
    ::testing::Values(ThrowCase{"DomainName",
                                [](ScriptedAccessor& accessor) {
                                    accessor.onDomain = [] {
                                        throw std::runtime_error("could not find domain controller");
                                    };
                                }},
                      ThrowCase{"NetworkTime",
                                [](ScriptedAccessor& accessor) {
                                    accessor.onTime = [] { throw std::runtime_error("could not get network time"); };
                                }},
                      ThrowCase{"FrameworkException",
                                [](ScriptedAccessor& accessor) {
                                    accessor.onTime = [] {
                                        throw oxa::CheckResultFailedException(oxa::result::NotFound);
                                    };
                                }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
