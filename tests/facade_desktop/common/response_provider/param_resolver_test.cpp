// The parameter resolver: the time stamp of a page as local time of day, space-padded, from the
// platform clock and time zone; every other name stands for itself.
#include "facade_desktop/common/response_provider/param_resolver.h"
#include "host/core_services.h"
#include "internal/oxa/object_client.h"
#include "internal/platform/clock.h"
#include "internal/platform/time_zone.h"
#include "localization_manager/localization_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace {

// Creates the resolver afresh for each lookup and compares the text that it writes. The stamp
// cases replace the platform clock and time zone with fixed ones, so the expected text does not
// depend on the machine. The clock counts 100-nanosecond ticks, and this constant is the midnight
// from which each case is built.
constexpr std::uint64_t NewYear2020Ticks = 132223104000000000ULL;
constexpr std::uint64_t TicksPerSecond = 10000000ULL;

// At(9, 5, 7) is 545 minutes and 7 seconds, so 32707 seconds after the base midnight, scaled to
// ticks last.
constexpr std::uint64_t At(std::uint64_t hour, std::uint64_t minute, std::uint64_t second)
{
    return NewYear2020Ticks + ((hour * 60 + minute) * 60 + second) * TicksPerSecond;
}

struct StampCase
{
    std::uint64_t utc;
    // UTC = local + bias, in minutes.
    std::int32_t bias;
    const char16_t* shown;
};

class ParamResolverTest : public testing::Test
{
protected:
    oxa::string16_t Resolve(std::u16string_view name)
    {
        const auto resolver =
            oxa::CreateInstance<localization_manager::IParamResolver, wz::response_provider::ParamResolver>(
                &m_core.locator);
        // The preset text shows that the resolver replaces the output: an empty name must give an
        // empty text, not "old".
        oxa::string16_t value(u"old");
        EXPECT_EQ(resolver->ResolveParam(oxa::string16_t(name), &value), oxa::result::Ok);
        return value;
    }

    wz::host::CoreServices m_core;
};

class Timestamp : public ParamResolverTest, public testing::WithParamInterface<StampCase>
{};

TEST_P(Timestamp, IsTheLocalTimeOfDay)
{
    const StampCase stamp = GetParam();
    // Both overrides must stand before Resolve runs, because the resolver reads the clock and the
    // zone during that call.
    const oxa::platform::ClockOverride clock([stamp] { return stamp.utc; }, {});
    const oxa::platform::TimeZoneOverride zone([stamp](std::uint16_t /*year*/, oxa::platform::TimeZoneRule& rule) {
        rule = {};
        rule.bias = stamp.bias;
        return oxa::result::Ok;
    });
    EXPECT_EQ(Resolve(u"Timestamp").view(), std::u16string_view(stamp.shown));
}

// With a bias of -60 local time is UTC plus 60 minutes: 9:05:07 becomes 10:05:07, and 23:30 wraps
// past midnight to 0:30.
INSTANTIATE_TEST_SUITE_P(Times, Timestamp,
                         testing::Values(StampCase{At(9, 5, 7), 0, u" 9: 5: 7"}, StampCase{At(0, 0, 0), 0, u" 0: 0: 0"},
                                         StampCase{At(23, 59, 59), 0, u"23:59:59"},
                                         StampCase{At(10, 10, 10), 0, u"10:10:10"},
                                         // An hour east of UTC.
                                         StampCase{At(9, 5, 7), -60, u"10: 5: 7"},
                                         StampCase{At(23, 30, 0), -60, u" 0:30: 0"}));

TEST_F(ParamResolverTest, OtherNamesStandForThemselves)
{
    // The first two are near misses, which show that case and a trailing space count in the match.
    for (const std::u16string_view name : {u"timestamp", u"Timestamp ", u"Other", u""}) {
        EXPECT_EQ(Resolve(name).view(), name);
    }
}

} // namespace
